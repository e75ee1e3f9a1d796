#include "FolderMoves.h"

#include "FlatIndex.h"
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
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>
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
int OpenFolder(const QByteArray& folder, int flags)
{
    if (folder.size() < PATH_MAX)
        return open(folder.constData(), flags);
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

// A folder's names with their inode numbers, found through a flat index of their hashes: two
// allocations for the whole folder, where a map makes one for every name. The names' bytes stay
// where the folder's read put them.
class TNameTable
{
public:
    // Room for count names, before any is inserted.
    void Reserve(size_t count)
    {
        FIndex.Reserve(count);
        FNames.reserve(count);
    }
    // A name not in the table yet (a folder lists each name once).
    void Insert(std::string_view name, quint64 inode)
    {
        FIndex.Insert(Hash(name), static_cast<quint32>(FNames.size()));
        FNames.push_back({name, inode});
    }
    // The inode number of the name; null when the table does not hold it.
    const quint64* Find(std::string_view name) const
    {
        const qint64 place = FIndex.Find(Hash(name), TIsNamed {FNames, name});
        return place < 0 ? nullptr : &FNames[static_cast<size_t>(place)].Inode;
    }
    // The name no longer counts.
    void Erase(std::string_view name) { FIndex.Remove(Hash(name), TIsNamed {FNames, name}); }

private:
    struct TListed
    {
        std::string_view Name;
        quint64 Inode = 0;
    };

    static size_t Hash(std::string_view name) { return std::hash<std::string_view> {}(name); }
    // Whether the entry at a place of the index is the name sought.
    struct TIsNamed
    {
        const std::vector<TListed>& Names;
        std::string_view Name;
        bool operator()(quint32 place) const { return Names[place].Name == Name; }
    };

    TFlatIndex FIndex;
    std::vector<TListed> FNames;
};

// The names of one folder as read at one moment.
struct TFolderNames
{
    int Items = 0;
    bool Asked = false;
    // Read whole and usable for answers.
    bool Usable = false;
    std::string Storage;
    // Each name with its inode number.
    TNameTable Names;
    // The folder's device, and whether an entry's inode number is the item's own (a btrfs
    // subvolume, for one, lists another number than its items' status gives).
    quint64 Device = 0;
    bool InodesAreIdentities = false;
    // Names this thread's moves added since the read (Storage cannot grow under the views).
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

struct TDirEntry
{
    quint64 Inode;
    qint64 Offset;
    unsigned short Length;
    unsigned char Type;
    char Name[1];
};

void ReadNames(const QByteArray& folderPath, TFolderNames& names)
{
    const int folder = OpenFolder(folderPath, ListingFlags);
    if (folder < 0)
        return;
    ++listings.ReadCount;
    const qsizetype limit = qsizetype(names.Items) * FolderMoves::TReadFolderNames::NamesPerItemRead + 1000;
    struct statfs system;
    struct stat status;
    bool whole = fstatfs(folder, &system) == 0 && fstat(folder, &status) == 0
        && TellsEveryByteApart(folder, static_cast<unsigned long>(system.f_type));
    if (whole) {
        names.Device = static_cast<quint64>(status.st_dev);
        names.InodesAreIdentities = static_cast<unsigned long>(system.f_type) != BTRFS_SUPER_MAGIC;
    }
    std::vector<quint64> inodes;
    std::vector<char> buffer(64 * 1024);
    qsizetype count = 0;
    while (whole) {
        const long read = syscall(SYS_getdents64, folder, buffer.data(), buffer.size());
        if (read <= 0) {
            whole = read == 0;
            break;
        }
        for (long offset = 0; offset < read;) {
            const auto* entry = reinterpret_cast<const TDirEntry*>(buffer.data() + offset);
            names.Storage.append(entry->Name);
            names.Storage += '\0';
            inodes.push_back(entry->Inode);
            offset += entry->Length;
            ++count;
        }
        if (count > limit)
            whole = false;
    }
    close(folder);
    if (!whole) {
        names.Storage.clear();
        return;
    }
    names.Names.Reserve(static_cast<size_t>(count));
    size_t index = 0;
    for (size_t start = 0; start < names.Storage.size(); ++index) {
        const size_t end = names.Storage.find('\0', start);
        names.Names.Insert(std::string_view(names.Storage.data() + start, end - start), inodes[index]);
        start = end + 1;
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
        return names->Names.Find(name) || (!names->Added.empty() && names->Added.count(std::string(name)) > 0);
    }
    struct stat status;
    return Status(place, status, false) == 0;
}

std::optional<std::pair<quint64, quint64>> ListedIdentity(const TPlace& place)
{
    const TFolderNames* names = NamesOf(place.FolderPath());
    if (!names || !names->InodesAreIdentities)
        return std::nullopt;
    const quint64* found = names->Names.Find(std::string_view(place.Name()));
    if (!found)
        return std::nullopt;
    return std::pair {names->Device, *found};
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
        names->Names.Erase(std::string_view(from.Name()));
        names->Added.erase(std::string(from.Name()));
    }
}

} // namespace FolderMoves
