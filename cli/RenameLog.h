#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The lines `tarvolin-cli rename` prints on standard output, read back for an undo.
namespace Cli {

struct TRenameLogLine
{
    QString OldPath;
    QString NewPath;
};

struct TRenameLog
{
    std::vector<TRenameLogLine> Lines;
    // "line N: what is wrong" for the first malformed line; empty when every line is sound.
    QString Error;
};

// Each line is OLD<TAB>NEW with backslash, tab, CR and LF escaped as \\, \t, \r and \n; bytes
// that are not UTF-8 are kept as the path's own bytes. Empty lines are skipped, and a CR before
// a line's LF is dropped (a log saved with Windows line ends): a CR of a name is always escaped.
// Only lines a rename could have printed are taken: a path holding a NUL byte or a ".."
// component, or OLD and NEW in different folders, make the line malformed. The paths come
// back as ItemPath makes them.
TRenameLog ReadRenameLog(const QByteArray& bytes);

// The inverse of EscapeField; false when the text holds a backslash that starts no escape.
bool UnescapeField(const QString& field, QString& text);

} // namespace Cli
