#include "AppendFile.h"

#include "WindowsApi.h"

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <windows.h>

TAppendFile::~TAppendFile()
{
    Close();
}

namespace {

// The folder's own permissions (the user's profile) keep the file private there.
qintptr OpenFile(const QString& path, DWORD disposition)
{
    // Write data as well as append data: a cut line is cut off by setting the end.
    const HANDLE file = CreateFileW(WindowsApi::WidePath(path).c_str(), FILE_WRITE_DATA | FILE_APPEND_DATA,
                                    FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<qintptr>(file);
}

} // namespace

QString TAppendFile::Create(const QString& path)
{
    Close();
    FHandle = OpenFile(path, CREATE_NEW);
    return IsOpen() ? QString() : WindowsApi::ErrorText(GetLastError());
}

QString TAppendFile::OpenToAppend(const QString& path, bool& busy)
{
    Close();
    FHandle = OpenFile(path, OPEN_EXISTING);
    const DWORD error = IsOpen() ? ERROR_SUCCESS : GetLastError();
    // The file is shared for reading only: a process still writing it holds it.
    busy = error == ERROR_SHARING_VIOLATION;
    return IsOpen() ? QString() : WindowsApi::ErrorText(error);
}

QString TAppendFile::Append(const QByteArray& bytes)
{
    const char* left = bytes.constData();
    qsizetype count = bytes.size();
    if (!SetFilePointerEx(reinterpret_cast<HANDLE>(FHandle), LARGE_INTEGER {}, nullptr, FILE_END))
        return WindowsApi::ErrorText(GetLastError());
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(FHandle), left, DWORD(std::min<qsizetype>(count, 1 << 30)), &written,
                       nullptr))
            return WindowsApi::ErrorText(GetLastError());
        left += written;
        count -= written;
    }
    return {};
}

QString TAppendFile::TruncateTo(qint64 size)
{
    LARGE_INTEGER position;
    position.QuadPart = size;
    const HANDLE file = reinterpret_cast<HANDLE>(FHandle);
    // Opened for appending only, the file takes writes at its end wherever the pointer stands.
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && SetEndOfFile(file)
        ? QString()
        : WindowsApi::ErrorText(GetLastError());
}

QString TAppendFile::Sync()
{
    return FlushFileBuffers(reinterpret_cast<HANDLE>(FHandle)) ? QString() : WindowsApi::ErrorText(GetLastError());
}

void TAppendFile::Close()
{
    if (FHandle != Closed)
        CloseHandle(reinterpret_cast<HANDLE>(FHandle));
    FHandle = Closed;
}

namespace StateFolder {

QString Path()
{
    // The tests give each suite a folder of its own through the variable the Linux build reads.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!state.isEmpty() && QDir::isAbsolutePath(state))
        return QDir::toNativeSeparators(QDir::cleanPath(state) + QStringLiteral("/Tarvolin"));
    // GenericDataLocation is %LOCALAPPDATA% on Windows.
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                    + QStringLiteral("/Tarvolin"));
}

QString MakePrivate(const QString& folder)
{
    return QDir().mkpath(folder) ? QString() : QStringLiteral("フォルダ「%1」を作成できません").arg(folder);
}

} // namespace StateFolder
