#include "RecentDocuments.h"

#include <QDir>
#include <QFileInfo>
#include <objbase.h>
#include <shlobj.h>
#include <string>
#include <windows.h>

namespace {

// COM for the calling thread for as long as the list is read. A thread that has COM already
// (the window's, in another mode) keeps it and is served as it is.
class ComScope
{
public:
    ComScope()
        : m_initialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    { }
    ~ComScope()
    {
        if (m_initialized)
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool m_initialized;
};

// The path a shell shortcut points at; empty when it cannot be read.
QString ShortcutTarget(const QString& shortcutPath)
{
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return {};
    QString target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        const std::wstring path = QDir::toNativeSeparators(shortcutPath).toStdWString();
        // Room for the longest path Windows has, not only MAX_PATH: a project deep in folders
        // stays in the list.
        std::wstring text(32768, L'\0');
        // Only read: no resolving, which could search the disk or ask the user.
        if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))
            && link->GetPath(text.data(), int(text.size()), nullptr, SLGP_RAWPATH) == S_OK)
            target = QDir::fromNativeSeparators(QString::fromWCharArray(text.c_str()));
        file->Release();
    }
    link->Release();
    return target;
}

} // namespace

namespace RecentDocuments {

QString DefaultListPath()
{
    // The shell keeps its recent documents as shortcuts in its Recent folder, which the user
    // may have moved elsewhere.
    wchar_t* folder = nullptr;
    QString path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Recent, 0, nullptr, &folder)))
        path = QDir::fromNativeSeparators(QString::fromWCharArray(folder));
    CoTaskMemFree(folder);
    if (path.isEmpty())
        path
            = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")) + QStringLiteral("/Microsoft/Windows/Recent");
    return path;
}

QStringList ProjectFiles(const QString& listPath, int limit, bool* ok)
{
    if (ok)
        *ok = false;
    const QDir folder(listPath);
    if (!folder.exists())
        return {};

    // The shell names a document's shortcut after the document; the newest is the one the
    // shell touched last. Shortcuts count whatever attributes they were given.
    const QFileInfoList shortcuts
        = folder.entryInfoList({QStringLiteral("*.tvx.lnk")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Time);
    const ComScope com;
    QStringList paths;
    for (const QFileInfo& shortcut : shortcuts) {
        if (paths.size() >= limit)
            break;
        const QString target = ShortcutTarget(shortcut.filePath());
        if (target.endsWith(QStringLiteral(".tvx"), Qt::CaseInsensitive) && !paths.contains(target))
            paths << target;
    }
    if (ok)
        *ok = true;
    return paths;
}

// The system's file dialog adds what it opens or saves to the recent documents itself.
QString AddProjectFile(const QString&, const QString&, const QDateTime&)
{
    return {};
}

} // namespace RecentDocuments
