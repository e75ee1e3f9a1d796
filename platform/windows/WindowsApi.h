#pragma once

#include <QString>
#include <string>

// Helpers shared by the Windows layers.
namespace WindowsApi {

// The system's own text for an error code of GetLastError.
QString ErrorText(unsigned long error);

// The path as the wide-character calls take it, with the Windows separator.
std::wstring WidePath(const QString& path);

// A handle of CreateFileW, closed when it goes out of scope.
struct FileHandle
{
    void* Handle;
    ~FileHandle();
    bool IsOpen() const;
};

} // namespace WindowsApi
