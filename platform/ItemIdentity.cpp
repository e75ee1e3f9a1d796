#include "ItemIdentity.h"

#include "FolderMoves.h"
#include "SystemPath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ItemIdentity {

std::optional<TItemIdentity> Read(const QString& path)
{
    return Read(path, SystemPath::ToNative(path));
}

std::optional<TItemIdentity> Read(const QString&, const QByteArray& native)
{
    // Relative to the item's folder: a batch keeps it open, and a path beyond the system's
    // limit is reached.
    const FolderMoves::TPlace place(native);
    // A batch reads its folder's names, inode numbers with them, rather than asking each item.
    if (const auto listed = FolderMoves::ListedIdentity(place))
        return TItemIdentity {listed->first, listed->second};
    struct stat status;
    if (FolderMoves::Status(place, status, false) != 0)
        return std::nullopt;
    return TItemIdentity {static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino)};
}

bool IsOtherSpelling(const QString& path, const QString& other)
{
    return IsOtherSpelling(path, SystemPath::ToNative(path), other, SystemPath::ToNative(other));
}

bool IsOtherSpelling(const QString&, const QByteArray& native, const QString&, const QByteArray& otherNative)
{
    const qsizetype slash = native.lastIndexOf('/');
    if (native == otherNative || slash != otherNative.lastIndexOf('/')
        || QByteArrayView(native).first(slash + 1) != QByteArrayView(otherNative).first(slash + 1))
        return false;
    const FolderMoves::TPlace place(native);
    const FolderMoves::TPlace otherPlace(otherNative);
    struct stat status;
    struct stat otherStatus;
    if (FolderMoves::Status(place, status, false) != 0 || FolderMoves::Status(otherPlace, otherStatus, false) != 0)
        return false;
    // A folder has no second name; a file of one name has no other entry either.
    return status.st_dev == otherStatus.st_dev && status.st_ino == otherStatus.st_ino
        && (S_ISDIR(status.st_mode) || status.st_nlink == 1);
}

QString FindInFolder(const QString& folder, const TItemIdentity& identity)
{
    const QByteArray native = SystemPath::ToNative(folder);
    DIR* entries = opendir(native.constData());
    if (!entries)
        return {};
    QString found;
    while (const dirent* entry = readdir(entries)) {
        // The entry's inode is known without asking each item; only a match is asked for its device.
        if (static_cast<quint64>(entry->d_ino) != identity.Index)
            continue;
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QString path = SystemPath::FromNative(native + '/' + name);
        if (Read(path) == identity) {
            found = path;
            break;
        }
    }
    closedir(entries);
    return found;
}

int NameCount(const QString& path)
{
    struct stat status;
    if (lstat(SystemPath::ToNative(path).constData(), &status) != 0)
        return 0;
    return static_cast<int>(status.st_nlink);
}

bool RemoveExtraName(const QString& path, const TItemIdentity& identity)
{
    const QByteArray native = SystemPath::ToNative(path);
    struct stat status;
    if (lstat(native.constData(), &status) != 0 || S_ISDIR(status.st_mode) || status.st_nlink < 2
        || TItemIdentity {static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino)} != identity)
        return false;
    return unlink(native.constData()) == 0;
}

} // namespace ItemIdentity
