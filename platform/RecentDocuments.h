#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The desktop's list of recently used files (the freedesktop recently-used.xbel; on Windows
// the shell's recent documents, a folder of shortcuts). On Linux nothing else adds a project
// to it, so Tarvolin adds the projects it opens or saves, as GTK programs do; on Windows the
// system's file dialog does that itself.
namespace RecentDocuments {

// How many projects the recent-files menu shows.
constexpr int MenuLimit = 10;

// $XDG_DATA_HOME/recently-used.xbel, or ~/.local/share/recently-used.xbel; on Windows the
// folder %APPDATA%\Microsoft\Windows\Recent.
QString DefaultListPath();

// The local project files (".tvx" in any letter case) of the list, newest first, at most
// limit of them. A missing or unreadable list gives an empty result and ok = false.
QStringList ProjectFiles(const QString& listPath, int limit, bool* ok = nullptr);

// Adds the project at path to the list, or renews its bookmark when it is there: the times,
// Tarvolin's application entry and its count. The file is replaced in one rename; every other
// bookmark and every other program's entry of this one stay as they were, byte for byte. A list
// that cannot be parsed is left untouched. The reason nothing was written, or empty. On
// Windows nothing is done.
QString AddProjectFile(const QString& listPath, const QString& path, const QDateTime& now);

} // namespace RecentDocuments
