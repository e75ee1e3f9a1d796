#include "ValueText.h"

#include "StoreErrors.h"

#include <QRegularExpression>

namespace {

[[noreturn]] void ThrowNotInteger(const QString& text)
{
    throw ConversionError(QStringLiteral("'%1' は %2 型の値として有効な整数値ではありません").arg(text, u"Integer"));
}

[[noreturn]] void ThrowNotDateTime(const QString& text)
{
    throw ConversionError(QStringLiteral("'%1' は日付または時刻ではありません").arg(text));
}

int HexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

namespace ValueText {

qint32 ReadInteger(const QString& text)
{
    int i = 0;
    const int size = text.size();
    while (i < size && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < size && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < size && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= size)
        ThrowNotInteger(text);

    // Decimal values must fit the signed range; hexadecimal ones may use all 32 bits, so
    // "$FFFFFFFF" reads back what "%.1x" writes for -1.
    const int base = hex ? 16 : 10;
    const quint64 limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    quint64 magnitude = 0;
    for (; i < size; ++i) {
        const int digit
            = hex ? HexDigit(text[i]) : (text[i] >= u'0' && text[i] <= u'9' ? text[i].unicode() - u'0' : -1);
        if (digit < 0)
            ThrowNotInteger(text);
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            ThrowNotInteger(text);
    }
    const auto bits = static_cast<quint32>(magnitude);
    return static_cast<qint32>(negative ? 0u - bits : bits);
}

QString WriteDateTime(const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    QString text = QStringLiteral("%1/%2/%3")
                       .arg(date.year(), 4, 10, QLatin1Char('0'))
                       .arg(date.month(), 2, 10, QLatin1Char('0'))
                       .arg(date.day(), 2, 10, QLatin1Char('0'));
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += QStringLiteral(" %1:%2:%3")
                    .arg(time.hour())
                    .arg(time.minute(), 2, 10, QLatin1Char('0'))
                    .arg(time.second(), 2, 10, QLatin1Char('0'));
    return text;
}

bool IsItemDate(const QString& text)
{
    return text == TakenDateValue || text == ModifiedDateValue;
}

QDateTime ReadDateTime(const QString& text)
{
    static const QRegularExpression japanese(
        QStringLiteral(R"(^\s*(\d{4})/(\d{1,2})/(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    static const QRegularExpression iso(
        QStringLiteral(R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    QRegularExpressionMatch match = japanese.match(text);
    if (!match.hasMatch())
        match = iso.match(text);
    if (!match.hasMatch())
        ThrowNotDateTime(text);

    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        ThrowNotDateTime(text);
    return QDateTime(date, time);
}

} // namespace ValueText
