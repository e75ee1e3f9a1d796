#include "ItemIdentity.h"

#include "PathPieces.h"
#include "WindowsApi.h"

#include <QDir>
#include <windows.h>

namespace {

// The item itself: a folder needs backup semantics to be opened, a link is not followed.
bool ReadInformation(const QString& path, BY_HANDLE_FILE_INFORMATION& information)
{
    const WindowsApi::FileHandle file {
        CreateFileW(WindowsApi::WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
    return file.IsOpen() && GetFileInformationByHandle(file.Handle, &information);
}

} // namespace

namespace ItemIdentity {

std::optional<TItemIdentity> Read(const QString& path)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (!ReadInformation(path, information))
        return std::nullopt;
    return TItemIdentity {information.dwVolumeSerialNumber,
                          (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

std::optional<TItemIdentity> Read(const QString& path, const QByteArray&)
{
    return Read(path);
}

bool IsOtherSpelling(const QString& path, const QString& other)
{
    if (path == other || PathPieces::Folder(path).compare(PathPieces::Folder(other), Qt::CaseInsensitive) != 0)
        return false;
    BY_HANDLE_FILE_INFORMATION information;
    BY_HANDLE_FILE_INFORMATION otherInformation;
    if (!ReadInformation(path, information) || !ReadInformation(other, otherInformation))
        return false;
    // A folder has no second name; a file of one name has no other entry either.
    return information.dwVolumeSerialNumber == otherInformation.dwVolumeSerialNumber
        && information.nFileIndexHigh == otherInformation.nFileIndexHigh
        && information.nFileIndexLow == otherInformation.nFileIndexLow
        && ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || information.nNumberOfLinks == 1);
}

bool IsOtherSpelling(const QString& path, const QByteArray&, const QString& other, const QByteArray&)
{
    return IsOtherSpelling(path, other);
}

QString FindInFolder(const QString& folder, const TItemIdentity& identity)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = QDir::toNativeSeparators(dir.filePath(name));
        if (Read(path) == identity)
            return path;
    }
    return {};
}

int NameCount(const QString& path)
{
    BY_HANDLE_FILE_INFORMATION information;
    return ReadInformation(path, information) ? static_cast<int>(information.nNumberOfLinks) : 0;
}

bool RemoveExtraName(const QString& path, const TItemIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (!ReadInformation(path, information) || information.nNumberOfLinks < 2
        || (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || Read(path) != identity)
        return false;
    return DeleteFileW(WindowsApi::WidePath(path).c_str()) != 0;
}

} // namespace ItemIdentity
