#include "SafeRename.h"

#include "ItemIdentity.h"
#include "PathPieces.h"
#include "TemporaryName.h"
#include "WindowsApi.h"

#include <windows.h>

namespace {

DWORD Attributes(const QString& path)
{
    return GetFileAttributesW(WindowsApi::WidePath(path).c_str());
}

SafeRename::TMoveResult Move(const QString& oldPath, const QString& newPath)
{
    // Without MOVEFILE_REPLACE_EXISTING the system itself refuses an existing target, also one
    // that appears at the last moment. A symbolic link is moved itself.
    if (MoveFileW(WindowsApi::WidePath(oldPath).c_str(), WindowsApi::WidePath(newPath).c_str()))
        return {true, false, {}};
    const DWORD error = GetLastError();
    return {false, error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS, WindowsApi::ErrorText(error)};
}

} // namespace

namespace SafeRename {

TMoveResult MoveWithoutReplacing(const QString& oldPath, const QString& newPath)
{
    // A name only the case changes on is the item's own on a volume that folds case. A move
    // straight there may answer success and keep the old spelling (wine does), so it goes the
    // long way at once.
    const bool caseOnly = oldPath != newPath && oldPath.compare(newPath, Qt::CaseInsensitive) == 0
        && ItemIdentity::IsOtherSpelling(oldPath, newPath);
    if (!caseOnly) {
        const TMoveResult moved = Move(oldPath, newPath);
        if (moved.Succeeded || !moved.TargetExists || !ItemIdentity::IsOtherSpelling(oldPath, newPath))
            return moved;
    }
    // The volume finds the item itself at a name only the case changes on: through a temporary
    // name of its own (the one a batch parks an item under, which recovery knows) the item takes
    // the new spelling, or goes back to its old one when that is taken on the way.
    const QString parked = TemporaryPathBeside(oldPath);
    if (const TMoveResult parking = Move(oldPath, parked); !parking.Succeeded)
        return parking;
    const TMoveResult renamed = Move(parked, newPath);
    if (!renamed.Succeeded)
        Move(parked, oldPath);
    return renamed;
}

TMoveResult MoveWithoutReplacing(const QString& oldPath, const QByteArray&, const QString& newPath, const QByteArray&)
{
    return MoveWithoutReplacing(oldPath, newPath);
}

QString NameLengthRefusal(const QString& newPath)
{
    // The limit counts UTF-16 units of the name, as the file system of the folder's volume keeps it.
    const QString folder = PathPieces::Folder(newPath);
    wchar_t volume[MAX_PATH + 1] = {};
    if (folder.isEmpty() || !GetVolumePathNameW(WindowsApi::WidePath(folder).c_str(), volume, MAX_PATH + 1))
        return {};
    DWORD limit = 0;
    if (!GetVolumeInformationW(volume, nullptr, 0, nullptr, &limit, nullptr, nullptr, 0))
        return {};
    return limit > 0 && PathPieces::Name(newPath).size() > qsizetype(limit)
        ? WindowsApi::ErrorText(ERROR_FILENAME_EXCED_RANGE)
        : QString();
}

bool IsExistingFile(const QString& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsExistingFolder(const QString& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsExistingItem(const QString& path)
{
    return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool HoldsName(const QString& path, QString* reason)
{
    // The attributes of a symbolic link are its own: the link is not followed.
    if (Attributes(path) != INVALID_FILE_ATTRIBUTES)
        return true;
    if (reason)
        *reason = WindowsApi::ErrorText(GetLastError());
    return false;
}

bool HoldsName(const QString& path, const QByteArray&)
{
    return HoldsName(path);
}

void SetFlagRefusedForTesting(bool)
{
    // MoveFileW has no flag a file system could refuse, so there is no other way to take.
}

void SetBetweenLinkAndUnlinkForTesting(void (*)())
{
    // No link is made there.
}

} // namespace SafeRename
