#include "RecentDocuments.h"

#include <QDir>

namespace RecentDocuments {

QString DefaultListPath()
{
    // The shell keeps its recent documents as shortcuts in this folder.
    return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")) + QStringLiteral("/Microsoft/Windows/Recent");
}

QStringList ProjectFiles(const QString&, int, bool* ok)
{
    // Reading the shell's shortcuts (IShellLink) is not done yet: the list stays empty, as for
    // a user who has opened no project.
    if (ok)
        *ok = true;
    return {};
}

} // namespace RecentDocuments
