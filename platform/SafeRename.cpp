#include "SafeRename.h"

#include "PathPieces.h"
#include "SystemError.h"
#include "SystemPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

bool flagRefusedForTesting = false;
void (*betweenLinkAndUnlinkForTesting)() = nullptr;

SafeRename::TMoveResult Failure(int error)
{
    return {false, error == EEXIST || error == ENOTEMPTY, SystemError::Text(error)};
}

// Called through syscall: older C libraries have no wrapper, and the kernel is what decides.
int RenameNoReplace(const QByteArray& oldPath, const QByteArray& newPath)
{
    if (flagRefusedForTesting) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(
        syscall(SYS_renameat2, AT_FDCWD, oldPath.constData(), AT_FDCWD, newPath.constData(), RENAME_NOREPLACE));
}

// A hard link cannot be made over an existing name; the old name goes once the new one stands.
SafeRename::TMoveResult MoveFileByLink(const QByteArray& oldPath, const QByteArray& newPath)
{
    if (linkat(AT_FDCWD, oldPath.constData(), AT_FDCWD, newPath.constData(), 0) != 0)
        return Failure(errno);
    if (betweenLinkAndUnlinkForTesting)
        betweenLinkAndUnlinkForTesting();
    if (unlink(oldPath.constData()) != 0) {
        const int error = errno;
        unlink(newPath.constData());
        return Failure(error);
    }
    return {true, false, {}};
}

// A new empty folder reserves the name; renaming a folder onto an empty folder replaces only
// that reservation, and fails if anything was put into it meanwhile.
SafeRename::TMoveResult MoveFolderByReservation(const QByteArray& oldPath, const QByteArray& newPath)
{
    if (mkdir(newPath.constData(), 0700) != 0)
        return Failure(errno);
    if (rename(oldPath.constData(), newPath.constData()) != 0) {
        const int error = errno;
        rmdir(newPath.constData());
        return Failure(error);
    }
    return {true, false, {}};
}

} // namespace

namespace SafeRename {

TMoveResult MoveWithoutReplacing(const QString& oldPath, const QString& newPath)
{
    const QByteArray oldNative = SystemPath::ToNative(oldPath);
    const QByteArray newNative = SystemPath::ToNative(newPath);
    if (RenameNoReplace(oldNative, newNative) == 0)
        return {true, false, {}};
    const int error = errno;
    // Some file systems (and old kernels) refuse the flag itself; only then take another way.
    if (error != EINVAL && error != ENOSYS)
        return Failure(error);
    struct stat status;
    if (lstat(oldNative.constData(), &status) != 0)
        return Failure(errno);
    return S_ISDIR(status.st_mode) ? MoveFolderByReservation(oldNative, newNative)
                                   : MoveFileByLink(oldNative, newNative);
}

QString NameLengthRefusal(const QString& newPath)
{
    // The limit counts the bytes the system sees, not characters.
    const qsizetype bytes = SystemPath::ToNative(PathPieces::Name(newPath)).size();
    const QString folder = PathPieces::Folder(newPath);
    const long limit = pathconf(folder.isEmpty() ? "/" : SystemPath::ToNative(folder).constData(), _PC_NAME_MAX);
    return limit > 0 && bytes > limit ? SystemError::Text(ENAMETOOLONG) : QString();
}

bool IsExistingFile(const QString& path)
{
    struct stat status;
    return stat(SystemPath::ToNative(path).constData(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool IsExistingFolder(const QString& path)
{
    struct stat status;
    return stat(SystemPath::ToNative(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsExistingItem(const QString& path)
{
    struct stat status;
    return stat(SystemPath::ToNative(path).constData(), &status) == 0;
}

bool HoldsName(const QString& path, QString* reason)
{
    struct stat status;
    if (lstat(SystemPath::ToNative(path).constData(), &status) == 0)
        return true;
    if (reason)
        *reason = SystemError::Text(errno);
    return false;
}

void SetFlagRefusedForTesting(bool refused)
{
    flagRefusedForTesting = refused;
}

void SetBetweenLinkAndUnlinkForTesting(void (*between)())
{
    betweenLinkAndUnlinkForTesting = between;
}

} // namespace SafeRename
