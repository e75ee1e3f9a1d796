#include "RegularFile.h"

#include "SystemPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileDescriptor
{
    int Handle;
    ~FileDescriptor()
    {
        if (Handle >= 0)
            close(Handle);
    }
};

// Reads until size bytes are in or the file ends; the count read, or -1 with errno set.
qsizetype ReadUpTo(int handle, char* data, qsizetype size)
{
    qsizetype filled = 0;
    while (filled < size) {
        const ssize_t count = read(handle, data + filled, size_t(size - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        filled += count;
    }
    return filled;
}

RegularFile::TReadResult Failure(const QString& reason)
{
    return {{}, reason};
}

} // namespace

namespace RegularFile {

TReadResult Read(const QString& path, qint64 maxSize)
{
    // Opening a FIFO for reading waits for a writer unless told not to; for a regular file the
    // flag changes nothing.
    const FileDescriptor file {open(SystemPath::ToNative(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.Handle < 0)
        return Failure(qt_error_string(errno));
    struct stat status;
    if (fstat(file.Handle, &status) != 0)
        return Failure(qt_error_string(errno));
    if (!S_ISREG(status.st_mode))
        return Failure(QStringLiteral("not a regular file"));
    if (status.st_size > maxSize)
        return Failure(QStringLiteral("the file is larger than %1 bytes").arg(maxSize));

    // One byte more than the size tells a file that grew meanwhile; it stays within the bound.
    QByteArray bytes(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    const qsizetype filled = ReadUpTo(file.Handle, bytes.data(), bytes.size());
    if (filled < 0)
        return Failure(qt_error_string(errno));
    if (filled > status.st_size)
        return Failure(QStringLiteral("changed while it was read"));
    bytes.truncate(filled);
    return {bytes, {}};
}

} // namespace RegularFile
