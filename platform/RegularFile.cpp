#include "RegularFile.h"

#include "SystemError.h"
#include "SystemPath.h"

#include <QRandomGenerator>
#include <cerrno>
#include <climits>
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

// The folder part of a native path, with its slash; "./" for a bare name.
QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArrayLiteral("./") : path.left(slash + 1);
}

bool IsSymbolicLink(const QByteArray& path)
{
    struct stat status;
    return lstat(path.constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The path the kernel opened for handle through the link at path: where the link led when it
// was opened. Without /proc the link is followed here; the kernel has let it be followed, and
// the rename checks that it still leads to the file opened.
QByteArray OpenedPath(int handle, const QByteArray& path)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(handle);
    QByteArray opened(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = readlink(self.constData(), opened.data(), size_t(opened.size()));
    if (length > 0 && length < opened.size()) {
        opened.truncate(length);
        return opened;
    }
    char* resolved = realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    opened = resolved;
    std::free(resolved);
    return opened;
}

// A short name, so that a project whose own name is 255 bytes long, the most a name may be,
// still has room for it beside it.
QByteArray TemporaryName(const QByteArray& folder)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = folder + ".tvx";
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

// A new file of the folder, open for writing: an unnamed one where the system offers it, so a
// save killed midway leaves nothing; else one under a temporary name. Mode is what the file
// asks for, before the process's umask. Named stays empty for an unnamed file.
struct TNewFile
{
    FileDescriptor File {-1};
    QByteArray Named;
};

bool CreateNamed(const QByteArray& folder, mode_t mode, TNewFile& created)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = TemporaryName(folder);
        const int handle = open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (handle >= 0) {
            created.File.Handle = handle;
            created.Named = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool CreateNewFile(const QByteArray& folder, mode_t mode, TNewFile& created)
{
#ifdef O_TMPFILE
    // The unnamed file gets its name through /proc.
    if (access("/proc/self/fd", X_OK) != 0)
        return CreateNamed(folder, mode, created);
    const int handle = open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (handle >= 0) {
        created.File.Handle = handle;
        return true;
    }
    // Kernels and file systems without unnamed files say so in one of these ways.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return false;
#endif
    return CreateNamed(folder, mode, created);
}

// Gives the unnamed file a temporary name in folder, just before the rename that puts it in
// place.
bool NameUnnamed(const QByteArray& folder, TNewFile& created)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(created.File.Handle);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = TemporaryName(folder);
        if (linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            created.Named = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Writes bytes over the content of the file open as handle, in place.
bool RewriteInPlace(int handle, const QByteArray& bytes)
{
    return ftruncate(handle, 0) == 0 && lseek(handle, 0, SEEK_SET) == 0 && WriteAll(handle, bytes)
        && fsync(handle) == 0;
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
    const QByteArray target = SystemPath::ToNative(path);
    // Opening the file that is there for writing, without truncating it, lets the kernel
    // answer what the rename alone would not ask: whether this user may write the file, and
    // whether a link in a shared sticky folder may be followed. The kernel follows the link,
    // not this code.
    FileDescriptor current {open(target.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)};
    if (current.Handle < 0 && errno == ENOENT && IsSymbolicLink(target))
        // A link whose target does not exist yet: the target is made through the link, as a
        // save that wrote the file in place did.
        current.Handle = open(target.constData(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (current.Handle < 0 && errno != ENOENT)
        return SystemError::Text(errno);

    const bool replacing = current.Handle >= 0;
    struct stat was = {};
    QByteArray destination = target;
    if (replacing) {
        if (fstat(current.Handle, &was) != 0)
            return SystemError::Text(errno);
        if (!S_ISREG(was.st_mode))
            return QStringLiteral("not a regular file");
        // Through a link the new file goes where the kernel found the old one.
        if (IsSymbolicLink(target)) {
            destination = OpenedPath(current.Handle, target);
            if (destination.isEmpty())
                return QStringLiteral("the target of the link cannot be found");
        }
    }
    const QByteArray folder = FolderOf(destination);

    // A new project gets the permissions any new file gets (0666 less the umask, applied by
    // the kernel); one that was there keeps its own, given before a byte is written.
    TNewFile created;
    if (!CreateNewFile(folder, replacing ? 0600 : 0666, created))
        return SystemError::Text(errno);
    const auto failed = [&created](int error) {
        if (!created.Named.isEmpty())
            unlink(created.Named.constData());
        return SystemError::Text(error);
    };
    if (replacing) {
        struct stat made;
        if (fstat(created.File.Handle, &made) != 0)
            return failed(errno);
        // The group before the mode: a change of group clears the set-group-ID bit. A user
        // who is not a member of the file's group may not give the new file that group; the
        // file is then written in place, as saves once did, so that it keeps its owner,
        // group and mode (but a save cut short leaves it incomplete).
        if (made.st_gid != was.st_gid && fchown(created.File.Handle, uid_t(-1), was.st_gid) != 0) {
            if (errno != EPERM)
                return failed(errno);
            const int error = RewriteInPlace(current.Handle, bytes) ? 0 : errno;
            failed(0);
            return error == 0 ? QString() : SystemError::Text(error);
        }
        if (fchmod(created.File.Handle, was.st_mode & 07777) != 0)
            return failed(errno);
    }
    if (!WriteAll(created.File.Handle, bytes) || fsync(created.File.Handle) != 0)
        return failed(errno);
    if (created.Named.isEmpty() && !NameUnnamed(folder, created))
        return failed(errno);
    // A file system may report a failed write only when the file is closed.
    const int handle = created.File.Handle;
    created.File.Handle = -1;
    if (close(handle) != 0)
        return failed(errno);
    // The rename replaces whatever has that name by now; it must still be the file checked.
    if (replacing) {
        struct stat now;
        if (stat(destination.constData(), &now) != 0)
            return failed(errno);
        if (now.st_dev != was.st_dev || now.st_ino != was.st_ino) {
            failed(0);
            return QStringLiteral("the file changed while it was saved");
        }
    }
    if (rename(created.Named.constData(), destination.constData()) != 0)
        return failed(errno);
    return {};
}

} // namespace RegularFile
