#pragma once

#include <QString>

// Which characters split a path. Linux knows only "/"; Windows knows "\" and "/" between
// folders and the colon after a drive letter.
struct PathSyntax
{
    QString FolderSeparators;
    bool DriveColon = false;
    QChar Separator; // the one used to build paths

    static const PathSyntax& Linux();
    static const PathSyntax& Windows();
    static const PathSyntax& Native();
};

// The five pieces of a path. They never fail: they are plain string rules.
namespace PathPieces {

// The text before the last separator; on Windows a separator right after "X:" stays.
QString Folder(const QString& path, const PathSyntax& syntax = PathSyntax::Native());
// The length of Folder(path), without building it; -1 when the path has no separator.
qsizetype FolderSize(const QString& path, const PathSyntax& syntax = PathSyntax::Native());
// The text after the last separator (or drive colon); the whole path when there is none.
QString Name(const QString& path, const PathSyntax& syntax = PathSyntax::Native());
// From the last dot after the last separator to the end, dot included; empty without such a dot.
QString Extension(const QString& path, const PathSyntax& syntax = PathSyntax::Native());
// The length of Name(path), without building it.
qsizetype NameSize(QStringView path, const PathSyntax& syntax = PathSyntax::Native());
// The length of Extension(path), without building it: for the callers that split thousands of names.
qsizetype ExtensionSize(QStringView path, const PathSyntax& syntax = PathSyntax::Native());
// The name less its extension.
QString NameWithoutExtension(const QString& path, const PathSyntax& syntax = PathSyntax::Native());
// The text up to and including the last separator (on Windows the last backslash or colon).
QString ParentPath(const QString& path, const PathSyntax& syntax = PathSyntax::Native());

// Control characters, double quote, less-than, greater-than and vertical bar may stand in no
// path on any system; names the program composes are checked for them before they are used.
bool HasInvalidCharacters(const QString& text);

} // namespace PathPieces
