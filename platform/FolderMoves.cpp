#include "FolderMoves.h"

#include "SpeedDevices.h"
#include "SystemPath.h"

#include <QHash>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#ifndef FS_CASEFOLD_FL
#define FS_CASEFOLD_FL 0x40000000
#endif
#ifndef XFS_SUPER_MAGIC
#define XFS_SUPER_MAGIC 0x58465342
#endif
#ifndef F2FS_SUPER_MAGIC
#define F2FS_SUPER_MAGIC 0xF2F52010
#endif

namespace {

// Enough to name a folder for the *at calls, and nothing else: no read of the folder itself.
constexpr int PlaceFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
constexpr int ListingFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens the folder; a path longer than the system takes in one call is opened piece by piece,
// each piece relative to the folder before it.
int OpenFolder(const QByteArray& path, int flags)
{
    if (path.size() < PATH_MAX)
        return open(path.constData(), flags);
    // A cut on the first of two slashes would leave the next piece starting with one, a path
    // from the root that ignores the folder before it: repeated slashes are one first, as the
    // system reads them.
    QByteArray folder = path;
    if (folder.contains("//")) {
        char* const bytes = folder.data();
        qsizetype kept = 0;
        for (qsizetype i = 0; i < folder.size(); ++i) {
            if (bytes[i] != '/' || kept == 0 || bytes[kept - 1] != '/')
                bytes[kept++] = bytes[i];
        }
        folder.truncate(kept);
        if (folder.size() < PATH_MAX)
            return open(folder.constData(), flags);
    }
    int at = AT_FDCWD;
    qsizetype start = 0;
    while (true) {
        qsizetype end = folder.size();
        const bool last = end - start < PATH_MAX;
        if (!last)
            end = folder.lastIndexOf('/', start + PATH_MAX - 1);
        if (end <= start) {
            if (at != AT_FDCWD)
                close(at);
            errno = ENAMETOOLONG;
            return -1;
        }
        const QByteArray piece = folder.mid(start, end - start);
        const int next = openat(at, piece.constData(), last ? flags : PlaceFlags);
        const int error = errno;
        if (at != AT_FDCWD)
            close(at);
        if (next < 0 || last) {
            errno = error;
            return next;
        }
        at = next;
        start = end + 1;
    }
}

struct TOpenFolders
{
    int Depth = 0;
    // Few folders per batch: a short list, the last one asked for first.
    std::vector<std::pair<QByteArray, int>> Folders;

    void CloseAll()
    {
        for (const auto& folder : Folders)
            close(folder.second);
        Folders.clear();
    }
};

thread_local TOpenFolders openFolders;

// The names of one folder as read at one moment.
struct TFolderNames
{
    int Items = 0;
    bool Asked = false;
    // Read whole and usable for answers.
    bool Usable = false;
    // Each name with its inode number.
    std::unordered_map<std::string, quint64> Names;
    // The folder's device, and whether an entry's inode number is the item's own (a btrfs
    // subvolume, for one, lists another number than its items' status gives).
    quint64 Device = 0;
    bool InodesAreIdentities = false;
    // Names this thread's moves added since the read (their inode numbers are not known).
    std::unordered_set<std::string> Added;
};

struct TListings
{
    int Depth = 0;
    QHash<QByteArray, std::shared_ptr<TFolderNames>> Folders;
    int ReadCount = 0;
    // The folder asked about last, and its entry: a batch asks about one folder's items in a row,
    // and comparing its path costs less than hashing it.
    QByteArray LastPath;
    TFolderNames* Last = nullptr;

    void Clear()
    {
        Folders.clear();
        LastPath.clear();
        Last = nullptr;
    }
};

thread_local TListings listings;

// File systems whose names are plain bytes, unless a folder is marked to fold case.
bool TellsEveryByteApart(int folder, unsigned long type)
{
    switch (type) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
        break;
    default:
        return false;
    }
    int attributes = 0;
    return ioctl(folder, FS_IOC_GETFLAGS, &attributes) != 0 || (attributes & FS_CASEFOLD_FL) == 0;
}

void ReadNames(const QByteArray& folderPath, TFolderNames& names)
{
    const int folder = OpenFolder(folderPath, ListingFlags);
    if (folder < 0)
        return;
    ++listings.ReadCount;
    const size_t limit = size_t(names.Items) * FolderMoves::TReadFolderNames::NamesPerItemRead + 1000;
    struct statfs system;
    struct stat status;
    if (fstatfs(folder, &system) != 0 || fstat(folder, &status) != 0
        || !TellsEveryByteApart(folder, static_cast<unsigned long>(system.f_type))) {
        close(folder);
        return;
    }
    names.Device = static_cast<quint64>(status.st_dev);
    names.InodesAreIdentities = static_cast<unsigned long>(system.f_type) != BTRFS_SUPER_MAGIC;
    // The listing owns the descriptor from here on and closes it.
    DIR* const entries = fdopendir(folder);
    if (!entries) {
        close(folder);
        return;
    }
    bool whole = true;
    errno = 0;
    while (const dirent* entry = readdir(entries)) {
        names.Names.emplace(entry->d_name, static_cast<quint64>(entry->d_ino));
        if (names.Names.size() > limit) {
            whole = false;
            break;
        }
    }
    // A read that failed half-way is no listing.
    whole = whole && errno == 0;
    closedir(entries);
    if (!whole) {
        names.Names.clear();
        return;
    }
    names.Usable = true;
}

TFolderNames* NamesOf(const QByteArray& folderPath)
{
    if (listings.Depth == 0 || listings.Folders.isEmpty())
        return nullptr;
    if (listings.Last && folderPath == listings.LastPath)
        return listings.Last->Usable ? listings.Last : nullptr;
    const auto found = listings.Folders.constFind(folderPath);
    if (found == listings.Folders.constEnd())
        return nullptr;
    TFolderNames& names = **found;
    if (!names.Asked) {
        names.Asked = true;
        ReadNames(found.key(), names);
    }
    listings.LastPath = found.key();
    listings.Last = &names;
    return names.Usable ? &names : nullptr;
}

// The folder whose names the tests look up as a file system that folds case; empty for none.
QByteArray caseFoldingFolderForTesting;

// The path with its name replaced by that of the entry of its folder that differs from it only in
// case, in the folder the tests made fold case.
QByteArray AsCaseFoldedForTesting(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0 || path.first(slash) != caseFoldingFolderForTesting)
        return path;
    const QString sought = SystemPath::FromNative(path.mid(slash + 1)).toCaseFolded();
    QByteArray found = path;
    if (DIR* entries = opendir(caseFoldingFolderForTesting.constData())) {
        while (const dirent* entry = readdir(entries)) {
            if (SystemPath::FromNative(QByteArray(entry->d_name)).toCaseFolded() == sought) {
                found = path.first(slash + 1) + entry->d_name;
                break;
            }
        }
        closedir(entries);
    }
    return found;
}

} // namespace

namespace FolderMoves {

void SetCaseFoldingFolderForTesting(const QByteArray& folder)
{
    caseFoldingFolderForTesting = folder;
}

TKeepFoldersOpen::TKeepFoldersOpen()
{
    ++openFolders.Depth;
}

TKeepFoldersOpen::~TKeepFoldersOpen()
{
    if (--openFolders.Depth == 0)
        openFolders.CloseAll();
}

TReadFolderNames::TReadFolderNames(const QStringList& itemPaths)
{
    if (listings.Depth++ > 0 || !SpeedDevices::isOn(SpeedDevices::Device::FolderNames))
        return;
    // Items come grouped by folder nearly always: the folder is looked up when it changes.
    QHash<QString, int> counts;
    QStringView previous;
    int* count = nullptr;
    for (const QString& path : itemPaths) {
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash < 0)
            continue;
        const QStringView folder = QStringView(path).first(slash == 0 ? 1 : slash);
        if (!count || folder != previous) {
            count = &counts[folder.toString()];
            previous = folder;
        }
        ++*count;
    }
    for (auto folder = counts.cbegin(); folder != counts.cend(); ++folder) {
        if (folder.value() < NamesReadFrom)
            continue;
        auto names = std::make_shared<TFolderNames>();
        names->Items = folder.value();
        listings.Folders.insert(SystemPath::ToNative(folder.key()), std::move(names));
    }
}

TReadFolderNames::~TReadFolderNames()
{
    if (--listings.Depth == 0)
        listings.Clear();
}

int FolderNamesReadForTesting()
{
    return listings.ReadCount;
}

TPlace::TPlace(const QByteArray& nativePath)
    : FPath(caseFoldingFolderForTesting.isEmpty() ? nativePath : AsCaseFoldedForTesting(nativePath))
{
    // Sought from the end by hand: the name is short, and a batch makes thousands of places.
    qsizetype slash = FPath.size() - 1;
    while (slash >= 0 && FPath.constData()[slash] != '/')
        --slash;
    if (slash < 0 || slash + 1 == FPath.size()) {
        // A bare name, or a path that ends in a slash: the system takes it whole.
        FFolder = AT_FDCWD;
        return;
    }
    FNameStart = slash + 1;
    const QByteArray folderPath = FolderPath();
    if (openFolders.Depth > 0) {
        auto& folders = openFolders.Folders;
        for (size_t i = 0; i < folders.size(); ++i) {
            if (folders[i].first == folderPath) {
                // The one asked for last is found first next time.
                if (i > 0)
                    std::swap(folders[i], folders[0]);
                FFolder = folders[0].second;
                return;
            }
        }
    }
    // The folder's path is taken out of the whole path, which stays NUL-terminated.
    FFolder = OpenFolder(QByteArray(folderPath.constData(), folderPath.size()), PlaceFlags);
    if (FFolder < 0) {
        FError = errno;
        return;
    }
    if (openFolders.Depth == 0) {
        FOwned = true;
        return;
    }
    // A batch over many folders keeps the most recent ones open, not one descriptor per folder.
    constexpr size_t MaxOpen = 64;
    auto& folders = openFolders.Folders;
    if (folders.size() == MaxOpen) {
        close(folders.back().second);
        folders.pop_back();
    }
    folders.insert(folders.begin(), {QByteArray(folderPath.constData(), folderPath.size()), FFolder});
}

QByteArray TPlace::FolderPath() const
{
    if (FNameStart == 0)
        return {};
    // "/name" lies in the root folder.
    return QByteArray::fromRawData(FPath.constData(), FNameStart == 1 ? 1 : FNameStart - 1);
}

TPlace::~TPlace()
{
    if (FOwned)
        close(FFolder);
}

int Status(const TPlace& place, struct stat& status, bool followLinks)
{
    if (place.Folder() == -1)
        return place.Error();
    return fstatat(place.Folder(), place.Name(), &status, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

bool IsNameTaken(const TPlace& place)
{
    if (const TFolderNames* names = NamesOf(place.FolderPath())) {
        const std::string_view name(place.Name());
        return names->Names.count(std::string(name)) > 0
            || (!names->Added.empty() && names->Added.count(std::string(name)) > 0);
    }
    struct stat status;
    return Status(place, status, false) == 0;
}

std::optional<std::pair<quint64, quint64>> ListedIdentity(const TPlace& place)
{
    const TFolderNames* names = NamesOf(place.FolderPath());
    if (!names || !names->InodesAreIdentities)
        return std::nullopt;
    const auto found = names->Names.find(std::string(place.Name()));
    if (found == names->Names.end())
        return std::nullopt;
    return std::pair {names->Device, found->second};
}

void Moved(const TPlace& from, const TPlace& to, const QByteArray& oldNativePath)
{
    // A renamed folder is no longer the folder of its old path.
    auto& folders = openFolders.Folders;
    for (size_t i = folders.size(); i-- > 0;) {
        const QByteArray& path = folders[i].first;
        if (path.startsWith(oldNativePath)
            && (path.size() == oldNativePath.size() || path[oldNativePath.size()] == '/')) {
            close(folders[i].second);
            folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (listings.Depth == 0)
        return;
    if (TFolderNames* names = NamesOf(to.FolderPath()))
        names->Added.insert(std::string(to.Name()));
    if (TFolderNames* names = NamesOf(from.FolderPath())) {
        // The old name is free again: it is kept as read but no longer counted.
        names->Names.erase(std::string(from.Name()));
        names->Added.erase(std::string(from.Name()));
    }
}

} // namespace FolderMoves
