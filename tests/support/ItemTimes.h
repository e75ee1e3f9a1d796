#pragma once

// The times the item-date tests set up: an item's modification time, and the local zone its
// dates are shown in, the same way on Linux and on Windows.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <ctime>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace ItemTimes {

// Modification and access time, to the second, of a file, a folder or (on Linux) a FIFO,
// without opening the item to read or write it.
inline bool SetModificationTime(const QString& path, const QDateTime& time)
{
#ifdef Q_OS_WIN
    // Backup semantics let a folder be opened as well; only its attributes are written.
    const HANDLE handle = ::CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                                        FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // FILETIME counts 100-nanosecond ticks from 1601-01-01 UTC.
    constexpr quint64 SecondsFrom1601To1970 = 11644473600ULL;
    const quint64 ticks = (quint64(time.toSecsSinceEpoch()) + SecondsFrom1601To1970) * 10000000ULL;
    const FILETIME fileTime {DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
    const bool set = ::SetFileTime(handle, nullptr, &fileTime, &fileTime) != 0;
    ::CloseHandle(handle);
    return set;
#else
    const timespec times[2] = {{time.toSecsSinceEpoch(), 0}, {time.toSecsSinceEpoch(), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
#endif
}

// Japan's time for this process and the programs it starts. Movie times are UTC and shown in
// local time: a zone far from UTC shows the difference. Written the POSIX way that both
// glibc and Windows' C library read, without a zone database.
inline void UseJapanTime()
{
    qputenv("TZ", "JST-9");
#ifdef Q_OS_WIN
    _tzset();
#else
    tzset();
#endif
}

} // namespace ItemTimes
