#include "SpeedDevices.h"

#include <cstdlib>
#include <cstring>

namespace SpeedDevices {

namespace {

// Whether name stands among the comma-separated names of list.
bool isListed(const char* list, const char* name)
{
    const size_t length = std::strlen(name);
    for (const char* start = list; *start;) {
        const char* end = std::strchr(start, ',');
        const size_t size = end ? size_t(end - start) : std::strlen(start);
        if ((size == length && std::strncmp(start, name, length) == 0)
            || (size == 3 && std::strncmp(start, "all", 3) == 0))
            return true;
        if (!end)
            break;
        start = end + 1;
    }
    return false;
}

} // namespace

const char* nameOf(Device device)
{
    switch (device) {
    case Device::PlainZipReader:
        return "plain-zip-reader";
    case Device::CompactMarkup:
        return "compact-markup";
    case Device::FolderNames:
        return "folder-names";
    }
    return "";
}

bool isOn(Device device)
{
    // Read each time: a test may change it, and the devices ask once per command or batch.
    const char* off = std::getenv("TARVOLIN_SPEED_DEVICES_OFF");
    return !off || !isListed(off, nameOf(device));
}

} // namespace SpeedDevices
