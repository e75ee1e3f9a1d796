#include "StartArguments.h"

#include "PathPieces.h"

#include <QDir>

namespace {

bool IsProjectName(const QString& argument)
{
    return PathPieces::Extension(argument).compare(QStringLiteral(".tvx"), Qt::CaseInsensitive) == 0;
}

} // namespace

TStartArguments TStartArguments::Parse(const QStringList& arguments, const QString& folder)
{
    TStartArguments parsed;
    QStringList paths;
    bool options = true;
    for (const QString& argument : arguments) {
        if (options && argument == u"--") {
            options = false;
        } else if (options && (argument == u"--help" || argument == u"-h")) {
            parsed.Action = TAction::Help;
            return parsed;
        } else if (options && argument == u"--version") {
            parsed.Action = TAction::Version;
            return parsed;
        } else if (options && argument.startsWith(u'-') && argument.size() > 1) {
            parsed.Action = TAction::Refused;
            parsed.Error = argument;
            return parsed;
        } else if (!argument.isEmpty()) {
            paths << QDir::cleanPath(QDir(folder).absoluteFilePath(argument));
        }
    }
    if (!paths.isEmpty() && IsProjectName(paths.first()))
        parsed.Project = paths.takeFirst();
    parsed.Items = paths;
    return parsed;
}

QString StartUsageText()
{
    return QStringLiteral(
        "usage: tarvolin [PROJECT.tvx] [ITEM...]\n"
        "       tarvolin --help | --version\n"
        "PROJECT.tvx alone opens the project. ITEM... are files and folders to rename: the window holds\n"
        "them, and F2 renames them with the selected pattern. Without a project the most recent one\n"
        "opens. A window already running on this display takes items given without a project, and no\n"
        "second one opens; with a project a window of its own opens. A save over a project file that\n"
        "changed since the window opened or saved it asks first.\n");
}
