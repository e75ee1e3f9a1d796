#pragma once

#include <QDateTime>
#include <QString>

// Reading and writing values carried as text in Data. Every reader throws ConversionError
// with the message the user sees.
namespace ValueText {

// A signed 32-bit integer: leading blanks, one sign, then decimal digits, or hexadecimal after
// "$", "x" or "0x". Nothing may follow the digits.
qint32 ReadInteger(const QString& text);

// Date-time text in the Japanese short date and long time: "2024/07/12 9:05:00", or the
// date alone at exactly midnight. Written the same whatever the machine's locale.
QString WriteDateTime(const QDateTime& value);

// Date-time values that name a date of the item being renamed instead of a date of their own:
// when it was taken (a picture's Exif date, a movie's creation time) and when it was modified.
inline const QString TakenDateValue = QStringLiteral("撮影日時");
inline const QString ModifiedDateValue = QStringLiteral("更新日時");
bool IsItemDate(const QString& text);

// Reads what WriteDateTime writes, with one- or two-digit month, day, hour, minute and second,
// the time and its seconds optional; also ISO 8601 ("2024-07-12T22:59:00").
QDateTime ReadDateTime(const QString& text);

} // namespace ValueText
