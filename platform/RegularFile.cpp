#include "RegularFile.h"

#include "SystemError.h"
#include "SystemPath.h"

#include <cerrno>
#include <cstdlib>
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

// Writes all bytes; false with errno set when the system refused.
bool WriteAll(int handle, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = write(handle, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        written += count;
    }
    return true;
}

// The permissions a file at target should have: those of the file that is there, else those a
// new file gets.
mode_t ModeFor(const QByteArray& target)
{
    struct stat status;
    if (stat(target.constData(), &status) == 0)
        return status.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

namespace RegularFile {

TReadResult Read(const QString& path, qint64 maxSize)
{
    // Opening a FIFO for reading waits for a writer unless told not to; for a regular file the
    // flag changes nothing.
    const FileDescriptor file {open(SystemPath::ToNative(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.Handle < 0)
        return Failure(SystemError::Text(errno));
    struct stat status;
    if (fstat(file.Handle, &status) != 0)
        return Failure(SystemError::Text(errno));
    if (!S_ISREG(status.st_mode))
        return Failure(QStringLiteral("not a regular file"));
    if (status.st_size > maxSize)
        return Failure(QStringLiteral("the file is larger than %1 bytes").arg(maxSize));

    // One byte more than the size tells a file that grew meanwhile; it stays within the bound.
    QByteArray bytes(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    const qsizetype filled = ReadUpTo(file.Handle, bytes.data(), bytes.size());
    if (filled < 0)
        return Failure(SystemError::Text(errno));
    if (filled > status.st_size)
        return Failure(QStringLiteral("changed while it was read"));
    bytes.truncate(filled);
    return {bytes, {}};
}

QString Replace(const QString& path, const QByteArray& bytes)
{
    QByteArray target = SystemPath::ToNative(path);
    struct stat link;
    if (lstat(target.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = realpath(target.constData(), nullptr);
        if (!resolved)
            return SystemError::Text(errno);
        target = resolved;
        std::free(resolved);
    }
    const mode_t mode = ModeFor(target);

    const qsizetype slash = target.lastIndexOf('/');
    QByteArray temporary = target.left(slash + 1) + '.' + target.mid(slash + 1) + ".XXXXXX";
    FileDescriptor file {mkostemp(temporary.data(), O_CLOEXEC)};
    if (file.Handle < 0)
        return SystemError::Text(errno);
    const auto failed = [&temporary](int error) {
        unlink(temporary.constData());
        return SystemError::Text(error);
    };
    if (fchmod(file.Handle, mode) != 0 || !WriteAll(file.Handle, bytes) || fsync(file.Handle) != 0)
        return failed(errno);
    // A file system may report a failed write only when the file is closed.
    const int handle = file.Handle;
    file.Handle = -1;
    if (close(handle) != 0)
        return failed(errno);
    if (rename(temporary.constData(), target.constData()) != 0)
        return failed(errno);
    return {};
}

} // namespace RegularFile
