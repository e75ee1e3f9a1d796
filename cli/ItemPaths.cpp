#include "ItemPaths.h"

#include "PathPieces.h"
#include "SystemPath.h"

#include <QDir>
#include <algorithm>

namespace Cli {

namespace {

#ifndef _WIN32
// A path that cleaning would leave as it is: no empty, "." or ".." component and no slash at
// the end; absolute, or relative when `relative`. Most arguments are such (a shell's glob of a
// folder), and a batch of thousands need not build each of them anew to find that out.
bool IsClean(const QString& path, bool relative)
{
    const char16_t* const units = reinterpret_cast<const char16_t*>(path.constData());
    const qsizetype size = path.size();
    if (size == 0 || (units[0] == u'/') == relative || units[size - 1] == u'/')
        return false;
    // Each component, between slashes, is neither empty nor "." nor "..".
    qsizetype componentStart = relative ? 0 : 1;
    for (qsizetype i = componentStart; i <= size; ++i) {
        if (i < size && units[i] != u'/')
            continue;
        const qsizetype length = i - componentStart;
        const char16_t* const component = units + componentStart;
        if (length == 0 || (component[0] == u'.' && (length == 1 || (length == 2 && component[1] == u'.'))))
            return false;
        componentStart = i + 1;
    }
    return true;
}
#endif

} // namespace

QString ItemPath(const QString& argument)
{
    // The command never changes its working folder.
    static const QDir workingFolder(SystemPath::CurrentFolder());
#ifndef _WIN32
    if (IsClean(argument, false))
        return argument;
    // A clean relative path lies below the working folder as it stands, which the system gives clean.
    static const QString workingPrefix
        = workingFolder.path().endsWith(u'/') ? workingFolder.path() : workingFolder.path() + u'/';
    if (IsClean(argument, true) && workingPrefix.startsWith(u'/')) {
        // Built in one piece, copied in place: a batch builds thousands.
        QString path(workingPrefix.size() + argument.size(), Qt::Uninitialized);
        QChar* const units = path.data();
        std::copy_n(workingPrefix.constData(), workingPrefix.size(), units);
        std::copy_n(argument.constData(), argument.size(), units + workingPrefix.size());
        return path;
    }
#endif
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
