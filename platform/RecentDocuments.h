#pragma once

#include <QString>
#include <QStringList>

// The desktop's list of recently used files (the freedesktop recently-used.xbel; on Windows
// the shell's recent documents, a folder of shortcuts). Tarvolin only reads it, never writes
// to it.
namespace RecentDocuments {

// $XDG_DATA_HOME/recently-used.xbel, or ~/.local/share/recently-used.xbel; on Windows the
// folder %APPDATA%\Microsoft\Windows\Recent.
QString DefaultListPath();

// The local project files (".tvx" in any letter case) of the list, newest first, at most
// limit of them. A missing or unreadable list gives an empty result and ok = false.
QStringList ProjectFiles(const QString& listPath, int limit, bool* ok = nullptr);

} // namespace RecentDocuments
