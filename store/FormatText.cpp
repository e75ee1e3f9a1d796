#include "FormatText.h"

#include "EraCalendar.h"
#include "StoreErrors.h"

#include <algorithm>

namespace {

[[noreturn]] void ThrowBadFormat(const QString& format)
{
    throw ConversionError(QStringLiteral("書式文字列 '%1' は正しくないか引数の型と一致しません").arg(format));
}

int ReadDigits(const QString& format, int& i)
{
    int value = 0;
    while (i < format.size() && format[i].isDigit() && format[i].unicode() < 128) {
        value = value * 10 + (format[i].unicode() - u'0');
        if (value > 4096)
            ThrowBadFormat(format);
        ++i;
    }
    return value;
}

// A printf-like format read into its pieces: the text around its one specifier, and the
// specifier. Whatever no argument could fit throws here.
struct TSpecifier
{
    QString Before;
    QString After;
    bool Present = false;
    bool LeftAlign = false;
    int Width = 0;
    int Precision = -1;
    // In lower case: s, d, u or x.
    char16_t Kind = 0;
};

TSpecifier ReadSpecifier(const QString& format)
{
    TSpecifier specifier;
    QString* text = &specifier.Before;
    for (int i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            *text += format[i];
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == u'%') {
            *text += u'%';
            continue;
        }
        specifier.LeftAlign = i < format.size() && format[i] == u'-';
        if (specifier.LeftAlign)
            ++i;
        specifier.Width = ReadDigits(format, i);
        if (i < format.size() && format[i] == u'.') {
            ++i;
            specifier.Precision = ReadDigits(format, i);
        }
        if (i >= format.size() || specifier.Present)
            ThrowBadFormat(format);
        specifier.Present = true;
        specifier.Kind = format[i].toLower().unicode();
        if (specifier.Kind != u's' && specifier.Kind != u'd' && specifier.Kind != u'u' && specifier.Kind != u'x')
            ThrowBadFormat(format);
        text = &specifier.After;
    }
    return specifier;
}

// Fields of a date: 0 to 99 are written here, anything else as QString writes it.
void AppendField(QString& text, int value, bool twoDigits)
{
    if (value < 0 || value > 99) {
        text += twoDigits ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : QString::number(value);
        return;
    }
    if (twoDigits || value >= 10)
        text += QChar(u'0' + value / 10);
    text += QChar(u'0' + value % 10);
}

void AppendYear(QString& text, int year)
{
    if (year < 0 || year > 9999) {
        text += QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
        return;
    }
    const char16_t digits[4] = {char16_t(u'0' + year / 1000), char16_t(u'0' + year / 100 % 10),
                                char16_t(u'0' + year / 10 % 10), char16_t(u'0' + year % 10)};
    text.append(reinterpret_cast<const QChar*>(digits), 4);
}

} // namespace

namespace FormatText {

QString FormatText(const QString& format, const QString& argument)
{
    const TSpecifier specifier = ReadSpecifier(format);
    if (!specifier.Present)
        return specifier.Before + specifier.After;
    if (specifier.Kind != u's')
        ThrowBadFormat(format);
    const QString piece = specifier.Precision >= 0 ? argument.left(specifier.Precision) : argument;
    return specifier.Before
        + (specifier.LeftAlign ? piece.leftJustified(specifier.Width) : piece.rightJustified(specifier.Width))
        + specifier.After;
}

QString FormatNumber(const QString& format, qint32 argument)
{
    QString text;
    TNumberFormat(format).AppendTo(text, argument);
    return text;
}

TNumberFormat::TNumberFormat(const QString& format)
{
    TSpecifier specifier = ReadSpecifier(format);
    if (specifier.Present && specifier.Kind == u's')
        ThrowBadFormat(format);
    m_before = std::move(specifier.Before);
    m_after = std::move(specifier.After);
    m_hasNumber = specifier.Present;
    m_leftAlign = specifier.LeftAlign;
    m_signed = specifier.Kind == u'd';
    m_base = specifier.Kind == u'x' ? 16 : 10;
    m_width = specifier.Width;
    m_precision = specifier.Precision;
}

void TNumberFormat::AppendTo(QString& text, qint32 value) const
{
    if (!m_before.isEmpty())
        text += m_before;
    if (m_hasNumber) {
        const bool negative = m_signed && value < 0;
        const auto bits = static_cast<quint32>(value);
        quint32 magnitude = negative ? 0u - bits : bits;
        // The digits from the last: 32 binary digits at most.
        char16_t digits[32];
        int count = 0;
        do {
            const quint32 digit = magnitude % quint32(m_base);
            digits[count++] = char16_t(digit < 10 ? u'0' + digit : u'A' + digit - 10);
            magnitude /= quint32(m_base);
        } while (magnitude != 0);
        const int zeros = std::max(0, m_precision - count);
        const int size = int(negative) + zeros + count;
        const int spaces = std::max(0, m_width - size);

        const qsizetype start = text.size();
        text.resize(start + spaces + size);
        QChar* out = text.data() + start;
        if (!m_leftAlign)
            out = std::fill_n(out, spaces, QChar(u' '));
        if (negative)
            *out++ = QChar(u'-');
        out = std::fill_n(out, zeros, QChar(u'0'));
        while (count > 0)
            *out++ = QChar(digits[--count]);
        if (m_leftAlign)
            std::fill_n(out, spaces, QChar(u' '));
    }
    if (!m_after.isEmpty())
        text += m_after;
}

QString FormatDateTime(const QString& format, const QDateTime& value)
{
    QString text;
    TDateTimeFormat(format).AppendTo(text, value);
    return text;
}

TDateTimeFormat::TDateTimeFormat(const QString& format)
    : m_format(format)
{
    const auto addText = [this](qsizetype start, qsizetype size) {
        if (size <= 0)
            return;
        // Runs of other characters that follow each other are one piece.
        if (!m_tokens.empty() && m_tokens.back().Field == TField::Text
            && m_tokens.back().Start + m_tokens.back().Size == start) {
            m_tokens.back().Size += size;
            return;
        }
        m_tokens.push_back({TField::Text, false, start, size});
    };
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'"' || c == u'\'') {
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? format.size() : end;
            addText(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar letter = c.toLower();
        int run = 1;
        while (i + run < format.size() && format[i + run].toLower() == letter)
            ++run;
        switch (letter.unicode()) {
        case u'y':
            m_tokens.push_back({run >= 3 ? TField::Year : TField::ShortYear, run >= 3});
            break;
        case u'm':
            m_tokens.push_back({TField::Month, run >= 2});
            break;
        case u'd':
            m_tokens.push_back({TField::Day, run >= 2});
            break;
        case u'h':
            m_tokens.push_back({TField::Hour, run >= 2});
            break;
        case u'n':
            m_tokens.push_back({TField::Minute, run >= 2});
            break;
        case u's':
            m_tokens.push_back({TField::Second, run >= 2});
            break;
        case u'g':
            m_tokens.push_back({TField::Era, false});
            break;
        case u'e':
            m_tokens.push_back({TField::EraYear, run >= 2});
            break;
        default:
            addText(i, run);
            break;
        }
        i += run;
    }
}

void TDateTimeFormat::AppendTo(QString& text, const QDateTime& value) const
{
    const QDate date = value.date();
    const QTime time = value.time();
    for (const TToken& token : m_tokens) {
        switch (token.Field) {
        case TField::Text:
            text += QStringView(m_format).mid(token.Start, token.Size);
            break;
        case TField::Year:
            AppendYear(text, date.year());
            break;
        case TField::ShortYear:
            AppendField(text, date.year() % 100, true);
            break;
        case TField::Month:
            AppendField(text, date.month(), token.Padded);
            break;
        case TField::Day:
            AppendField(text, date.day(), token.Padded);
            break;
        case TField::Hour:
            AppendField(text, time.hour(), token.Padded);
            break;
        case TField::Minute:
            AppendField(text, time.minute(), token.Padded);
            break;
        case TField::Second:
            AppendField(text, time.second(), token.Padded);
            break;
        case TField::Era:
            text += EraCalendar::EraName(date);
            break;
        case TField::EraYear: {
            const QString year = EraCalendar::EraYear(date);
            if (token.Padded && year.size() == 1)
                text += u'0';
            text += year;
            break;
        }
        }
    }
}

} // namespace FormatText
