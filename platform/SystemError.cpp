#include "SystemError.h"

#include <cstring>

namespace SystemError {

QString Text(int error)
{
    // The GNU form: it returns its text, which may be a static one instead of the buffer.
    char buffer[256] = {};
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text).trimmed();
}

} // namespace SystemError
