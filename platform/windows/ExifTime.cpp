#include "ExifTime.h"

namespace ExifTime {

QDateTime TakenFromBytes(const QByteArray&)
{
    // exiv2 is not built for Windows yet: pictures are dated by their modification time there.
    // Movies keep their own date, which the portable movie-header reader gives.
    return {};
}

} // namespace ExifTime
