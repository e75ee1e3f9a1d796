#include "FormatText.h"

#include "EraCalendar.h"
#include "StoreErrors.h"

#include <variant>

namespace {

using Argument = std::variant<QString, qint32>;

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

QString RenderSpecifier(const QString& format, QChar kind, int precision, const Argument& argument)
{
    switch (kind.toLower().unicode()) {
    case u's': {
        if (!std::holds_alternative<QString>(argument))
            ThrowBadFormat(format);
        const QString& text = std::get<QString>(argument);
        return precision >= 0 ? text.left(precision) : text;
    }
    case u'd':
    case u'u':
    case u'x': {
        if (!std::holds_alternative<qint32>(argument))
            ThrowBadFormat(format);
        const qint32 value = std::get<qint32>(argument);
        const bool isSigned = kind.toLower() == u'd';
        const bool negative = isSigned && value < 0;
        const auto bits = static_cast<quint32>(value);
        const quint32 magnitude = negative ? 0u - bits : bits;
        QString digits = QString::number(magnitude, kind.toLower() == u'x' ? 16 : 10).toUpper();
        if (precision > digits.size())
            digits.prepend(QString(precision - digits.size(), u'0'));
        return negative ? QStringLiteral("-") + digits : digits;
    }
    default:
        ThrowBadFormat(format);
    }
}

QString Format(const QString& format, const Argument& argument)
{
    QString result;
    bool argumentUsed = false;
    for (int i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            result += format[i];
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == u'%') {
            result += u'%';
            continue;
        }
        const bool leftAlign = i < format.size() && format[i] == u'-';
        if (leftAlign)
            ++i;
        const int width = ReadDigits(format, i);
        int precision = -1;
        if (i < format.size() && format[i] == u'.') {
            ++i;
            precision = ReadDigits(format, i);
        }
        if (i >= format.size() || argumentUsed)
            ThrowBadFormat(format);
        argumentUsed = true;
        const QString piece = RenderSpecifier(format, format[i], precision, argument);
        result += leftAlign ? piece.leftJustified(width) : piece.rightJustified(width);
    }
    return result;
}

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

namespace FormatText {

QString FormatText(const QString& format, const QString& argument)
{
    return Format(format, Argument(argument));
}

QString FormatNumber(const QString& format, qint32 argument)
{
    return Format(format, Argument(argument));
}

QString FormatDateTime(const QString& format, const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    QString result;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'"' || c == u'\'') {
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? format.size() : end;
            result += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar letter = c.toLower();
        int run = 1;
        while (i + run < format.size() && format[i + run].toLower() == letter)
            ++run;
        switch (letter.unicode()) {
        case u'y':
            result += run >= 3 ? QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'))
                               : TwoDigits(date.year() % 100);
            break;
        case u'm':
            result += run >= 2 ? TwoDigits(date.month()) : QString::number(date.month());
            break;
        case u'd':
            result += run >= 2 ? TwoDigits(date.day()) : QString::number(date.day());
            break;
        case u'h':
            result += run >= 2 ? TwoDigits(time.hour()) : QString::number(time.hour());
            break;
        case u'n':
            result += run >= 2 ? TwoDigits(time.minute()) : QString::number(time.minute());
            break;
        case u's':
            result += run >= 2 ? TwoDigits(time.second()) : QString::number(time.second());
            break;
        case u'g':
            result += EraCalendar::EraName(date);
            break;
        case u'e': {
            const QString year = EraCalendar::EraYear(date);
            result += run >= 2 && year.size() == 1 ? QStringLiteral("0") + year : year;
            break;
        }
        default:
            result += format.mid(i, run);
            break;
        }
        i += run;
    }
    return result;
}

} // namespace FormatText
