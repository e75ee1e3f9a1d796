#include "InputBytes.h"

#include "CliCommon.h"
#include "SystemPath.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Cli {

namespace {

constexpr qsizetype PieceSize = 65536;

} // namespace

bool ReadInputPieces(const QString& source, qint64 maxBytes, const std::function<bool(QByteArrayView)>& take,
                     bool& tooLarge)
{
    tooLarge = false;
    const std::unique_ptr<char[]> buffer(new char[PieceSize]);
    qint64 total = 0;
    // Hands a piece on; false once no more is wanted.
    const auto pass = [&](qsizetype count) {
        total += count;
        if (!take(QByteArrayView(buffer.get(), count)))
            return false;
        tooLarge = total > maxBytes;
        return !tooLarge;
    };
    if (source == u"-") {
        // Through the C stream: a QFile over stdin reports an error at the end of a Windows pipe.
        while (const size_t count = std::fread(buffer.get(), 1, PieceSize, stdin)) {
            if (!pass(qsizetype(count)))
                return true;
        }
        if (!std::ferror(stdin))
            return true;
        Cli::PrintError(source + QStringLiteral(": ") + qt_error_string(errno));
        return false;
    }
#ifdef _WIN32
    // Names are UTF-16 there, as the argument came; the bytes would be read in the ANSI code page.
    QFile file(source);
    if (file.open(QIODevice::ReadOnly)) {
        qint64 count = 0;
        while ((count = file.read(buffer.get(), PieceSize)) > 0) {
            if (!pass(qsizetype(count)))
                return true;
        }
        if (count == 0)
            return true;
    }
    Cli::PrintError(source + QStringLiteral(": ") + file.errorString());
    return false;
#else
    // Opened by its bytes: a name that is not UTF-8 has no QString that Qt would turn back into
    // them. A FIFO (a shell's process substitution) is read as well.
    const int descriptor = open(SystemPath::ToNative(source).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        Cli::PrintError(source + QStringLiteral(": ") + qt_error_string(errno));
        return false;
    }
    while (true) {
        const ssize_t count = read(descriptor, buffer.get(), size_t(PieceSize));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int error = errno;
            close(descriptor);
            Cli::PrintError(source + QStringLiteral(": ") + qt_error_string(error));
            return false;
        }
        if (count == 0 || !pass(qsizetype(count)))
            break;
    }
    close(descriptor);
    return true;
#endif
}

bool ReadInputBytes(const QString& source, qint64 maxBytes, QByteArray& bytes)
{
    bool tooLarge = false;
    return ReadInputPieces(
        source, maxBytes,
        [&bytes, maxBytes](QByteArrayView piece) {
            // One byte more than allowed tells a file that is too large.
            bytes.append(piece.first(std::min<qsizetype>(piece.size(), maxBytes + 1 - bytes.size())));
            return true;
        },
        tooLarge);
}

} // namespace Cli
