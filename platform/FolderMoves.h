#pragma once

#include <QStringList>

// Moves and name queries made relative to an open folder: the system then walks only the last
// name, so a batch of thousands pays for its folder's path once; and an item whose whole path is
// longer than the system takes in one call is still reached, through its folder opened piece by
// piece. SafeRename and ItemIdentity go through here on Linux; on Windows the scopes below do
// nothing and the calls stay as they are.
namespace FolderMoves {

// While one lives on this thread, each folder the moves and queries reach is opened once and
// kept open; nested ones share the outermost. A folder that a move done here renames (or one
// below it) is opened anew when it is next asked for.
class TKeepFoldersOpen
{
public:
    TKeepFoldersOpen();
    ~TKeepFoldersOpen();
    TKeepFoldersOpen(const TKeepFoldersOpen&) = delete;
    TKeepFoldersOpen& operator=(const TKeepFoldersOpen&) = delete;
};

// While one lives on this thread, SafeRename::HoldsName answers for a folder that holds at
// least NamesReadFrom of the items from one read of the folder's names, made at the first
// question about it, where it would otherwise ask the system about every name. A listing goes
// stale: this is for planning, where the move that never replaces still judges last. The names
// are read only where the file system tells every byte of a name apart (no case folding), and
// given up when the folder turns out to hold far more names than items asked about.
class TReadFolderNames
{
public:
    explicit TReadFolderNames(const QStringList& itemPaths);
    ~TReadFolderNames();
    TReadFolderNames(const TReadFolderNames&) = delete;
    TReadFolderNames& operator=(const TReadFolderNames&) = delete;

    // Below this many items a folder's names are asked one by one: a stat relative to an open
    // folder costs about as much as reading some ten names, and the read has a fixed cost.
    static constexpr int NamesReadFrom = 32;
    // A read of a folder stops, and its names are asked one by one, once it has met this many
    // names per item asked about (and a thousand more): so the read costs at most a few stats
    // per item, even in a folder of a million files.
    static constexpr int NamesPerItemRead = 8;
};

// How many folders' names have been read so far by this thread: for tests.
int FolderNamesReadForTesting();

} // namespace FolderMoves

#ifndef _WIN32
#include <QByteArray>
#include <optional>
#include <utility>

struct stat;

namespace FolderMoves {

// A path as its folder's descriptor and its last name. The descriptor stays open as long as the
// place (or, while a TKeepFoldersOpen lives, as long as that).
class TPlace
{
public:
    explicit TPlace(const QByteArray& nativePath);
    ~TPlace();
    TPlace(const TPlace&) = delete;
    TPlace& operator=(const TPlace&) = delete;

    // The folder, or AT_FDCWD for a bare name; -1 when it could not be opened (Error() says why).
    int Folder() const { return FFolder; }
    const char* Name() const { return FPath.constData() + FNameStart; }
    // The folder's path, valid as long as the place.
    QByteArray FolderPath() const;
    int Error() const { return FError; }

private:
    // The path shares the caller's bytes; the folder and the name are read inside it.
    QByteArray FPath;
    qsizetype FNameStart = 0;
    int FFolder = -1;
    int FError = 0;
    bool FOwned = false;
};

// fstatat of the place; 0, or the error number.
int Status(const TPlace& place, struct stat& status, bool followLinks);
// Whether anything (a dangling link too) stands at the place: from the folder's names when they
// were read (see TReadFolderNames), else from the system.
bool IsNameTaken(const TPlace& place);
// The device and inode number of the item at the place, as the folder's names were read (see
// TReadFolderNames); none when they were not read, or do not tell it.
std::optional<std::pair<quint64, quint64>> ListedIdentity(const TPlace& place);
// Tells the open folders and the read names that oldPath moved to newPath.
void Moved(const TPlace& from, const TPlace& to, const QByteArray& oldNativePath);

// Makes every place in folder (a native path, as places take it) name the entry its name
// finds on a file system that folds case: "IMG.jpg" the one that stands as "IMG.JPG". Tests of
// such a file system use it where none can be mounted; empty ends it.
void SetCaseFoldingFolderForTesting(const QByteArray& folder);

} // namespace FolderMoves
#endif
