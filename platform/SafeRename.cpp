#include "SafeRename.h"

#include "FolderMoves.h"
#include "ItemIdentity.h"
#include "SystemError.h"
#include "SystemPath.h"
#include "TemporaryName.h"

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
int RenameNoReplace(const FolderMoves::TPlace& from, const FolderMoves::TPlace& to)
{
    if (flagRefusedForTesting) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(
        syscall(SYS_renameat2, from.Folder(), from.Name(), to.Folder(), to.Name(), RENAME_NOREPLACE));
}

// A hard link cannot be made over an existing name; the old name goes once the new one stands.
SafeRename::TMoveResult MoveFileByLink(const FolderMoves::TPlace& from, const FolderMoves::TPlace& to)
{
    if (linkat(from.Folder(), from.Name(), to.Folder(), to.Name(), 0) != 0)
        return Failure(errno);
    if (betweenLinkAndUnlinkForTesting)
        betweenLinkAndUnlinkForTesting();
    if (unlinkat(from.Folder(), from.Name(), 0) != 0) {
        const int error = errno;
        unlinkat(to.Folder(), to.Name(), 0);
        return Failure(error);
    }
    return {true, false, {}};
}

// A new empty folder reserves the name; renaming a folder onto an empty folder replaces only
// that reservation, and fails if anything was put into it meanwhile.
SafeRename::TMoveResult MoveFolderByReservation(const FolderMoves::TPlace& from, const FolderMoves::TPlace& to)
{
    if (mkdirat(to.Folder(), to.Name(), 0700) != 0)
        return Failure(errno);
    if (renameat(from.Folder(), from.Name(), to.Folder(), to.Name()) != 0) {
        const int error = errno;
        unlinkat(to.Folder(), to.Name(), AT_REMOVEDIR);
        return Failure(error);
    }
    return {true, false, {}};
}

SafeRename::TMoveResult Move(const FolderMoves::TPlace& from, const FolderMoves::TPlace& to)
{
    if (from.Folder() == -1)
        return Failure(from.Error());
    if (to.Folder() == -1)
        return Failure(to.Error());
    if (RenameNoReplace(from, to) == 0)
        return {true, false, {}};
    const int error = errno;
    // Some file systems (and old kernels) refuse the flag itself; only then take another way.
    if (error != EINVAL && error != ENOSYS)
        return Failure(error);
    struct stat status;
    if (const int statError = FolderMoves::Status(from, status, false); statError != 0)
        return Failure(statError);
    return S_ISDIR(status.st_mode) ? MoveFolderByReservation(from, to) : MoveFileByLink(from, to);
}

// A file system that folds case finds the item itself at a name only the case changes on, and
// its no-replace move refuses it (vfat says EEXIST; a plain rename there does nothing at all):
// through a temporary name of its own the item takes the new spelling. The temporary name is
// the one a batch parks an item under, which recovery knows. When the new spelling is taken on
// the way, the item goes back to its old one.
SafeRename::TMoveResult MoveToOtherSpelling(const FolderMoves::TPlace& from, const QByteArray& oldNative,
                                            const QByteArray& newNative)
{
    // The temporary name is ASCII: its bytes go beside the old name's as they are.
    const QByteArray parkedNative = oldNative.first(oldNative.lastIndexOf('/') + 1) + TemporaryName().toLatin1();
    const FolderMoves::TPlace parked(parkedNative);
    if (SafeRename::TMoveResult parking = Move(from, parked); !parking.Succeeded)
        return parking;
    FolderMoves::Moved(from, parked, oldNative);
    // Placed once the old spelling is gone, as the system looks the name up then.
    const FolderMoves::TPlace to(newNative);
    const SafeRename::TMoveResult moved = Move(parked, to);
    if (moved.Succeeded) {
        FolderMoves::Moved(parked, to, parkedNative);
        return moved;
    }
    if (Move(parked, from).Succeeded)
        FolderMoves::Moved(parked, from, parkedNative);
    return moved;
}

// The status of what stands at path, links followed; false when nothing does.
bool StatusOf(const QString& path, struct stat& status)
{
    const FolderMoves::TPlace place(SystemPath::ToNative(path));
    return FolderMoves::Status(place, status, true) == 0;
}

} // namespace

namespace SafeRename {

TMoveResult MoveWithoutReplacing(const QString& oldPath, const QString& newPath)
{
    return MoveWithoutReplacing(oldPath, SystemPath::ToNative(oldPath), newPath, SystemPath::ToNative(newPath));
}

TMoveResult MoveWithoutReplacing(const QString& oldPath, const QByteArray& oldNative, const QString& newPath,
                                 const QByteArray& newNative)
{
    // Both names are usually in one folder: it is opened once.
    const FolderMoves::TKeepFoldersOpen openFolders;
    const FolderMoves::TPlace from(oldNative);
    const FolderMoves::TPlace to(newNative);
    TMoveResult moved = Move(from, to);
    if (moved.Succeeded)
        FolderMoves::Moved(from, to, oldNative);
    else if (moved.TargetExists && ItemIdentity::IsOtherSpelling(oldPath, oldNative, newPath, newNative))
        return MoveToOtherSpelling(from, oldNative, newNative);
    return moved;
}

QString NameLengthRefusal(const QString& newPath)
{
    // The limit counts the bytes the system sees, not characters.
    const FolderMoves::TPlace place(SystemPath::ToNative(newPath));
    if (place.Folder() == -1)
        return {};
    const long limit
        = place.Folder() == AT_FDCWD ? pathconf(".", _PC_NAME_MAX) : fpathconf(place.Folder(), _PC_NAME_MAX);
    return limit > 0 && qstrlen(place.Name()) > size_t(limit) ? SystemError::Text(ENAMETOOLONG) : QString();
}

bool IsExistingFile(const QString& path)
{
    struct stat status;
    return StatusOf(path, status) && !S_ISDIR(status.st_mode);
}

bool IsExistingFolder(const QString& path)
{
    struct stat status;
    return StatusOf(path, status) && S_ISDIR(status.st_mode);
}

bool IsExistingItem(const QString& path)
{
    struct stat status;
    return StatusOf(path, status);
}

bool HoldsName(const QString&, const QByteArray& native)
{
    return FolderMoves::IsNameTaken(FolderMoves::TPlace(native));
}

bool HoldsName(const QString& path, QString* reason)
{
    const FolderMoves::TPlace place(SystemPath::ToNative(path));
    if (!reason)
        return FolderMoves::IsNameTaken(place);
    // The reason comes from the system: the folder's names would give none.
    struct stat status;
    const int error = FolderMoves::Status(place, status, false);
    if (error == 0)
        return true;
    *reason = SystemError::Text(error);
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
