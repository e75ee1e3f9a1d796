#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The paths of --paths-from: a list read from a file or standard input, for batches larger than
// a command line holds.
namespace Cli {

struct TPathList
{
    // The paths as given, decoded as arguments are.
    QStringList Paths;
    // Why an entry was refused, one message per entry; the other entries stand.
    QStringList Refusals;
    // Why the whole list was refused: nothing in it may be renamed.
    QString Failure;
};

// Splits the list's bytes. With nulSeparated every path ends in a NUL byte, as find -print0
// writes them; a last path without its NUL is taken whole when an item stands at it, and
// otherwise taken as cut (its producer stopped in the middle of it): then the whole list is
// refused. Without, one path a line, and the last line's newline may be missing. An empty
// entry is refused as an empty argument is; so is a line holding a NUL byte (a NUL list read
// without --null), and a path whose bytes cannot be named again exactly.
TPathList SplitPathList(const QByteArray& bytes, bool nulSeparated, const QString& source);

// Reads the list from the file, "-" standard input, and splits it.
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
