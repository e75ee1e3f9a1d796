#pragma once

#include <QDateTime>
#include <QString>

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

} // namespace FormatText
