#include "ItemPaths.h"

#include "SystemPath.h"

#include <QDir>

namespace Cli {

QString ItemPath(const QString& argument)
{
    // The command never changes its working folder.
    static const QDir workingFolder(SystemPath::CurrentFolder());
    return QDir::cleanPath(workingFolder.absoluteFilePath(argument));
}

QString RenameRefusal(const QString& argument)
{
    if (argument.isEmpty())
        return QStringLiteral("an empty path names no item to rename");
    // Trailing slashes name the same item: "dir/./" ends in "." as "dir/." does.
    QStringView path(argument);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const QStringView last = path.mid(path.lastIndexOf(u'/') + 1);
    if (last == u"." || last == u"..")
        return argument + QStringLiteral(": a path ending in \".\" or \"..\" names no item to rename");
    return {};
}

} // namespace Cli
