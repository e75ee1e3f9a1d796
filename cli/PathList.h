#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The paths of --paths-from: a list read from a file or standard input, for batches larger than
// a command line holds.
namespace Cli {

// The longest path a list may hold, in bytes. Linux takes 4,096 bytes in one call (PATH_MAX),
// and the moves reach items below that depth through their folders (FolderMoves); Windows'
// longest path is 32,767 UTF-16 units. A longer entry is no path of a folder tree in use: it is
// refused once it is that long, and no more of its bytes are kept.
constexpr qsizetype MaxListPathBytes = 32 * 1024;
constexpr qsizetype EntryBlockBytes = 1024 * 1024;
// The most paths a list may hold: ten times a photo archive of a million files. A batch's plan
// takes several hundred bytes an item, so a list of more (`yes | tarvolin-cli ...`) is refused
// as soon as it has more, rather than let the plan run out of memory.
constexpr qsizetype MaxListPaths = 10000000;
// At most this many refusals of entries are kept to be said; the rest are counted.
constexpr qsizetype MaxListRefusals = 1000;

struct TPathList
{
    // The paths' bytes as given, each followed by a NUL byte (which no path holds): until the
    // command takes them, a path costs its own bytes and one more. In blocks of EntryBlockBytes
    // or so, each filled in the room it was given: a buffer of the whole list would be copied
    // each time it grew, and the copies it left would stay with the heap.
    std::vector<QByteArray> Entries;
    qsizetype Count = 0;
    // Why an entry was refused, one message per entry; the other entries stand.
    QStringList Refusals;
    // The entries refused beyond MaxListRefusals.
    qsizetype RefusalsNotKept = 0;
    // Why the whole list was refused: nothing in it may be renamed.
    QString Failure;

    // The paths decoded as arguments are, appended in their order; the entries are let go as
    // they are decoded.
    void TakePaths(QStringList& paths);
};

// Splits a list's bytes as they come. With nulSeparated every path ends in a NUL byte, as find
// -print0 writes them; a last path without its NUL is taken whole when an item stands at it, and
// otherwise taken as cut (its producer stopped in the middle of it): then the whole list is
// refused. Without, one path a line, and the last line's newline may be missing. An empty entry
// is refused as an empty argument is; so is a line holding a NUL byte (a NUL list read without
// --null), a path whose bytes cannot be named again exactly, and one longer than
// MaxListPathBytes. A list of more than MaxListPaths paths is refused.
class TPathListSplitter
{
public:
    TPathListSplitter(bool nulSeparated, QString source);
    // The next bytes of the list.
    void Add(QByteArrayView bytes);
    // The list, once its last bytes were added.
    TPathList Finish();
    // The list as a whole is refused already: no more of it is needed.
    bool Failed() const { return !FList.Failure.isEmpty(); }

private:
    void Refuse(const QString& reason);
    // The entry under way ends, ended by its separator or by the list's end.
    void EndEntry(QByteArrayView entry, bool ended);

    bool FNulSeparated;
    QString FSource;
    TPathList FList;
    // The entry under way: begun with its first byte (a separator too), its bytes so far.
    bool FOpen = false;
    QByteArray FEntry;
    // The entry under way passed MaxListPathBytes and was refused: the rest of it is passed over.
    bool FTooLong = false;
    qsizetype FNumber = 0;
};

// Reads the list from the file, "-" standard input, and splits it as it comes.
TPathList ReadPathList(const QString& source, bool nulSeparated);

struct TOptions;

extern const QString PathsFromOption; // --paths-from FILE
extern const QString NullFlag; // --null

// Why the options name no path to take, for the command: it takes a project file, a pattern and
// at least one path, as an argument or by --paths-from; --null goes with --paths-from. Empty
// when they are sound.
QString PathOptionsError(const TOptions& options, const QString& command);
// The PATH arguments, then the paths of the list when --paths-from is given. Refused entries are
// said on standard error and leave allTaken false; an empty optional when the list as a whole
// was refused (said as well).
std::optional<QStringList> GivenPaths(const TOptions& options, bool& allTaken);
// The paths come on standard input: a question must be asked on the terminal itself.
bool PathsOnStandardInput(const TOptions& options);

} // namespace Cli
