#include "ExifTime.h"

#include "ExifModule.h"
#ifdef TARVOLIN_LOAD_MODULES
#include "LoadedModule.h"
#endif

namespace {

// exiv2 and expat are loaded when the first picture is read, not when the program starts.
const TExifModule& Reader()
{
#ifdef TARVOLIN_LOAD_MODULES
    static const TExifModule* const module
        = reinterpret_cast<const TExifModule* (*)()>(LoadedModule::Entry("exif", TARVOLIN_EXIF_MODULE_ENTRY))();
#else
    static const TExifModule* const module = tarvolin_exif_module();
#endif
    return *module;
}

} // namespace

namespace ExifTime {

bool IsPicture(const QByteArray& head)
{
    return Reader().IsPicture(head);
}

QDateTime TakenFromBytes(const QByteArray& bytes)
{
    return Reader().TakenFromBytes(bytes);
}

} // namespace ExifTime
