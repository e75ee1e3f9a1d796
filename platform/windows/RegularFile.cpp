#include "RegularFile.h"

#include "WindowsApi.h"

#include <QSaveFile>
#include <windows.h>

namespace {

RegularFile::TReadResult Failure(const QString& reason)
{
    return {{}, reason};
}

// Reads until size bytes are in or the file ends; the count read, or -1 with the error set.
qsizetype ReadUpTo(HANDLE handle, char* data, qsizetype size)
{
    qsizetype filled = 0;
    while (filled < size) {
        DWORD count = 0;
        const DWORD wanted = DWORD(qMin<qsizetype>(size - filled, 1 << 30));
        if (!ReadFile(handle, data + filled, wanted, &count, nullptr))
            return -1;
        if (count == 0)
            break;
        filled += count;
    }
    return filled;
}

} // namespace

namespace RegularFile {

TReadResult Read(const QString& path, qint64 maxSize)
{
    // A pipe or a device opens but is no disk file; a folder cannot be opened this way at all:
    // Windows answers "access denied", so its attributes tell why.
    const WindowsApi::FileHandle file {CreateFileW(WindowsApi::WidePath(path).c_str(), GENERIC_READ,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!file.IsOpen()) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(WindowsApi::WidePath(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return Failure(QStringLiteral("not a regular file"));
        return Failure(WindowsApi::ErrorText(error));
    }
    if (GetFileType(file.Handle) != FILE_TYPE_DISK)
        return Failure(QStringLiteral("not a regular file"));
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Handle, &size))
        return Failure(WindowsApi::ErrorText(GetLastError()));
    if (size.QuadPart > maxSize)
        return Failure(QStringLiteral("the file is larger than %1 bytes").arg(maxSize));

    // One byte more than the size tells a file that grew meanwhile; it stays within the bound.
    QByteArray bytes(qsizetype(size.QuadPart) + 1, Qt::Uninitialized);
    const qsizetype filled = ReadUpTo(file.Handle, bytes.data(), bytes.size());
    if (filled < 0)
        return Failure(WindowsApi::ErrorText(GetLastError()));
    if (filled > size.QuadPart)
        return Failure(QStringLiteral("changed while it was read"));
    bytes.truncate(filled);
    return {bytes, {}};
}

QString Replace(const QString& path, const QByteArray& bytes)
{
    // Windows names are UTF-16, which Qt's own atomic save takes as they are.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace RegularFile
