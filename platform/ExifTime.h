#pragma once

#include <QByteArray>
#include <QDateTime>

// When a picture was taken, from its Exif data read by exiv2: DateTimeOriginal, then
// DateTimeDigitized, then DateTime. Exif times carry no zone: they are the camera's clock,
// shown as they are. exiv2's exceptions never leave; on Linux, where exiv2 is a module loaded
// on first use, a module that cannot be loaded throws LoadedModule::TMissing.
namespace ExifTime {

// The bytes begin a picture of a type exiv2 reads (and this reader opens): only then is more of
// a file worth reading when its first part held no date.
bool IsPicture(const QByteArray& head);

// The bytes are a picture file or its beginning: exiv2 is given memory, never the file,
// because some of its readers scan a damaged file to its end byte by byte. What exiv2 read
// before the bytes ended or turned out damaged still counts: a photo cut short after its Exif
// segment keeps its date. Invalid when the bytes are no picture exiv2 knows or hold none of
// these dates. The value holds the fields as written, in UTC only so that no local zone moves
// them: read as local time, a photo taken in the hour daylight saving time skips would have
// no time at all.
QDateTime TakenFromBytes(const QByteArray& bytes);

} // namespace ExifTime
