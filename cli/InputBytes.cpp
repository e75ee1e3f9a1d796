#include "InputBytes.h"

#include "CliCommon.h"
#include "SystemPath.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Cli {

bool ReadInputBytes(const QString& log, qint64 maxBytes, QByteArray& bytes)
{
    if (log == u"-") {
        // Through the C stream: a QFile over stdin reports an error at the end of a Windows pipe.
        char buffer[65536];
        while (const size_t count = std::fread(buffer, 1, sizeof buffer, stdin)) {
            bytes.append(buffer, qsizetype(count));
            if (bytes.size() > maxBytes)
                break;
        }
        if (!std::ferror(stdin))
            return true;
        Cli::PrintError(log + QStringLiteral(": ") + qt_error_string(errno));
        return false;
    }
#ifdef _WIN32
    // Names are UTF-16 there, as the argument came; the bytes would be read in the ANSI code page.
    QFile file(log);
    const bool opened = file.open(QIODevice::ReadOnly);
#else
    // Opened by its bytes: a name that is not UTF-8 has no QString that Qt would turn back into
    // them. A FIFO (a shell's process substitution) is read as well.
    QFile file;
    const int descriptor = open(SystemPath::ToNative(log).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        Cli::PrintError(log + QStringLiteral(": ") + qt_error_string(errno));
        return false;
    }
    const bool opened = file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (!opened)
        close(descriptor);
#endif
    if (opened) {
        // One byte more than allowed tells a log that is too large, without reading all of it.
        bytes = file.read(maxBytes + 1);
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    Cli::PrintError(log + QStringLiteral(": ") + file.errorString());
    return false;
}

} // namespace Cli
