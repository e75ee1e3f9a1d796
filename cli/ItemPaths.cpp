#include "ItemPaths.h"

#include "PathPieces.h"
#include "SystemPath.h"

#include <QDir>

namespace Cli {

QString ItemPath(const QString& argument)
{
    // The command never changes its working folder.
    static const QDir workingFolder(SystemPath::CurrentFolder());
    // The system's own separator, the one the new names are built with: on Windows one path
    // never mixes "/" and "\".
    return QDir::toNativeSeparators(QDir::cleanPath(workingFolder.absoluteFilePath(argument)));
}

QString RenameRefusal(const QString& argument)
{
    if (argument.isEmpty())
        return QStringLiteral("an empty path names no item to rename");
    // Trailing slashes name the same item: "dir/./" ends in "." as "dir/." does.
    const PathSyntax& syntax = PathSyntax::Native();
    // A last component "." or ".." ends the argument in a dot or a separator; nearly no
    // argument does, and the rest need not be split.
    if (argument.back() != u'.' && !syntax.FolderSeparators.contains(argument.back()))
        return {};
    QString path = argument;
    while (path.size() > 1 && syntax.FolderSeparators.contains(path.back()))
        path.chop(1);
    const QString last = PathPieces::Name(path, syntax);
    if (last == u"." || last == u"..")
        return argument + QStringLiteral(": a path ending in \".\" or \"..\" names no item to rename");
    return {};
}

} // namespace Cli
