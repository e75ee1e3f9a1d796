#include "AppendFile.h"

#include "WindowsApi.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <algorithm>
#include <vector>
#include <windows.h>

TAppendFile::~TAppendFile()
{
    Close();
}

namespace {

std::function<void()> beforeNamedForTesting;

// The folder's own permissions (the user's profile) keep the file private there. Shared for
// reading only: another process cannot open it to write while this one holds it.
qintptr OpenFile(const QString& path, DWORD disposition, DWORD access = 0)
{
    // Write data as well as append data: a cut line is cut off by setting the end.
    const HANDLE file = CreateFileW(WindowsApi::WidePath(path).c_str(), FILE_WRITE_DATA | FILE_APPEND_DATA | access,
                                    FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<qintptr>(file);
}

} // namespace

QString TAppendFile::CreateUnnamed(const QString& folder)
{
    Close();
    // A name beside the batch files that no reader takes for one of them; the handle may rename
    // the file (DELETE) once it is written.
    for (int attempt = 0; attempt < 100; ++attempt) {
        FPassingPath = folder
            + QStringLiteral("\\.new-%1-%2.part")
                  .arg(GetCurrentProcessId())
                  .arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
        FHandle = OpenFile(FPassingPath, CREATE_NEW, DELETE);
        if (IsOpen()) {
            FNamed = false;
            return {};
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    const DWORD error = GetLastError();
    FPassingPath.clear();
    return WindowsApi::ErrorText(error);
}

QString TAppendFile::GiveName(const QString& path, bool& taken)
{
    taken = false;
    if (beforeNamedForTesting)
        beforeNamedForTesting();
    const std::wstring target = WindowsApi::WidePath(path);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + (target.size() + 1) * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = DWORD(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), info->FileName);
    info->FileName[target.size()] = L'\0';
    if (!SetFileInformationByHandle(reinterpret_cast<HANDLE>(FHandle), FileRenameInfo, info, DWORD(buffer.size()))) {
        const DWORD error = GetLastError();
        taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
        return WindowsApi::ErrorText(error);
    }
    FPassingPath.clear();
    FNamed = true;
    return {};
}

void TAppendFile::SetBeforeNamedForTesting(std::function<void()> before)
{
    beforeNamedForTesting = std::move(before);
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
    if (!FNamed && !FPassingPath.isEmpty())
        DeleteFileW(WindowsApi::WidePath(FPassingPath).c_str());
    FPassingPath.clear();
    FNamed = true;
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
