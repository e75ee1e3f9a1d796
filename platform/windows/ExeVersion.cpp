#include "ExeVersion.h"

#include <vector>
#include <windows.h>

namespace {

// The fixed part of the running program's VERSIONINFO resource; false when it has none.
bool ResourceVersion(VS_FIXEDFILEINFO& info)
{
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()))) == path.size())
        path.resize(path.size() * 2);
    if (length == 0)
        return false;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.data(), &ignored);
    if (size == 0)
        return false;
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(path.data(), 0, size, block.data()))
        return false;
    void* fixed = nullptr;
    UINT fixedSize = 0;
    if (!VerQueryValueW(block.data(), L"\\", &fixed, &fixedSize) || fixedSize < sizeof(VS_FIXEDFILEINFO))
        return false;
    info = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
    return info.dwSignature == VS_FFI_SIGNATURE;
}

} // namespace

TExeVersion GetExeVersion()
{
    VS_FIXEDFILEINFO info {};
    if (ResourceVersion(info)) {
        return TExeVersion {int(HIWORD(info.dwFileVersionMS)), int(LOWORD(info.dwFileVersionMS)),
                            int(HIWORD(info.dwFileVersionLS)), int(LOWORD(info.dwFileVersionLS))};
    }
    // Test programs carry no resource; the build's version is the same one.
    return TExeVersion {TARVOLIN_VERSION_MAJOR, TARVOLIN_VERSION_MINOR, TARVOLIN_VERSION_PATCH, 0};
}
