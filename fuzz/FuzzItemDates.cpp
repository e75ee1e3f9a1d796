// Feeds arbitrary bytes to the reader of the dates in a file's content: the movie-header
// reader for what starts like an ISO media file, exiv2 for everything else. Neither may crash,
// hang or leak; a date it finds is one a name can show.
#include "ItemDates.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QDateTime taken
        = MediaTime::TakenFromBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (taken.isValid() && (taken.date().year() < 1 || taken.date().year() > 9999))
        std::abort();
    return 0;
}
