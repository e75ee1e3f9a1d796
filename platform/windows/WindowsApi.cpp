#include "WindowsApi.h"

#include <QDir>
#include <windows.h>

namespace WindowsApi {

QString ErrorText(unsigned long error)
{
    wchar_t* buffer = nullptr;
    const DWORD length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // The system ends its texts with a line break; the program puts the text into its own lines.
    const QString text
        = length > 0 ? QString::fromWCharArray(buffer, length).trimmed() : QStringLiteral("error %1").arg(error);
    LocalFree(buffer);
    return text;
}

std::wstring WidePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

FileHandle::~FileHandle()
{
    if (IsOpen())
        CloseHandle(Handle);
}

bool FileHandle::IsOpen() const
{
    return Handle != INVALID_HANDLE_VALUE;
}

} // namespace WindowsApi
