#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

// The format strings of the part templates.
namespace FormatText {

// A printf-like format with one argument: "%s" takes text; "%d", "%u" and "%x" take a
// number, with ".N" as the minimum count of digits (after the sign), a width and "-" for
// left alignment; "%x" writes upper-case digits of the unsigned 32-bit value; "%%" is a
// percent sign. A specifier whose kind does not fit the argument, or a second one, throws
// ConversionError.
QString FormatText(const QString& format, const QString& argument);
QString FormatNumber(const QString& format, qint32 argument);

// A date-time format: yyyy, yy, mm, m, dd, d, hh, h, nn, n, ss, s (any letter case), gg for
// the Japanese era name, e for the year within it ("ee" with two digits). Quoted text and
// every other character are copied.
QString FormatDateTime(const QString& format, const QDateTime& value);

// A number format read once, for a batch that writes a number into each of thousands of
// names: the format is not read again per name, and the digits go straight into the name.
class TNumberFormat
{
public:
    TNumberFormat() = default;
    // Throws ConversionError where FormatNumber would, whatever the number.
    explicit TNumberFormat(const QString& format);
    // Appends what FormatNumber(format, value) gives.
    void AppendTo(QString& text, qint32 value) const;

private:
    // The text around the specifier, "%%" read as "%".
    QString m_before;
    QString m_after;
    bool m_hasNumber = false;
    bool m_leftAlign = false;
    bool m_signed = true;
    int m_base = 10;
    int m_width = 0;
    int m_precision = -1;
};

// A date-time format read once into its fields, for the same reason.
class TDateTimeFormat
{
public:
    TDateTimeFormat() = default;
    explicit TDateTimeFormat(const QString& format);
    // Appends what FormatDateTime(format, value) gives.
    void AppendTo(QString& text, const QDateTime& value) const;

private:
    enum class TField : quint8
    {
        Text,
        Year,
        ShortYear,
        Month,
        Day,
        Hour,
        Minute,
        Second,
        Era,
        EraYear,
    };
    struct TToken
    {
        TField Field = TField::Text;
        // Two digits at least (mm, dd, ee...), or a four-digit year.
        bool Padded = false;
        // The copied text of a Text token: a piece of the format.
        qsizetype Start = 0;
        qsizetype Size = 0;
    };
    QString m_format;
    std::vector<TToken> m_tokens;
};

} // namespace FormatText
