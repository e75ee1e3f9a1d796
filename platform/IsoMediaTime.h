#pragma once

#include <QByteArray>
#include <QDateTime>

class QIODevice;

// The creation time an ISO base media file (MP4, MOV, M4V, 3GP) keeps in its movie header.
// Only box headers and the one header are read, each bounded by the file's size, so a damaged
// or enormous file costs a few small reads.
namespace IsoMediaTime {

// Whether a file starting with these bytes (at least its first 12) holds a movie. HEIF, AVIF
// and CR3 pictures share the container; their brands say so, and they are pictures.
bool LooksLikeMovie(const QByteArray& head);

// The creation time of 'moov'/'mvhd', counted in UTC from 1904 and given in local time.
// Invalid when the header is missing, damaged or zero (the time was never set).
QDateTime CreationTime(QIODevice& device);

} // namespace IsoMediaTime
