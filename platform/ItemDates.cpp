#include "ItemDates.h"

#include "ExifTime.h"
#include "IsoMediaTime.h"
#include "SystemPath.h"

#include <QBuffer>
#include <QFile>
#ifdef _WIN32
#include "windows/WindowsApi.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Enough for the box header and brand of an ISO media file.
constexpr qint64 HeadSize = 12;
// A picture's Exif data nearly always sits in its first few kilobytes; a HEIF picture may keep
// it after the image data, and only then is more read, up to a bound that also bounds the time
// exiv2 may spend on a damaged file. A file that is no picture (a video exiv2 is not asked
// about, a PDF, an archive) is read no further than its first part.
constexpr qint64 FirstPictureRead = 256 * 1024;
constexpr qint64 LastPictureRead = 16 * 1024 * 1024;

#ifdef _WIN32
// Windows has no FIFOs in folders; the caller has already seen a disk file there.
bool OpenRegularFile(const QByteArray& nativePath, QFile& file)
{
    file.setFileName(SystemPath::FromNative(nativePath));
    return file.open(QIODevice::ReadOnly);
}
#else
bool OpenRegularFile(const QByteArray& nativePath, QFile& file)
{
    // Non-blocking, and only a regular file: a FIFO or a device would wait forever.
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return false;
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}
#endif

QDateTime TakenFromContent(const QByteArray& nativePath)
{
    QFile file;
    if (!OpenRegularFile(nativePath, file))
        return {};
    if (IsoMediaTime::LooksLikeMovie(file.read(HeadSize)))
        return IsoMediaTime::CreationTime(file);
    if (!file.seek(0))
        return {};
    const QByteArray head = file.read(FirstPictureRead);
    const QDateTime taken = ExifTime::TakenFromBytes(head);
    if (taken.isValid() || file.atEnd() || !ExifTime::IsPicture(head) || !file.seek(0))
        return taken;
    return ExifTime::TakenFromBytes(file.read(LastPictureRead));
}

} // namespace

bool TItemDates::TIdentity::operator==(const TIdentity& other) const
{
    return Device == other.Device && Inode == other.Inode && Size == other.Size
        && ModifiedSeconds == other.ModifiedSeconds && ModifiedNanoseconds == other.ModifiedNanoseconds
        && ChangedSeconds == other.ChangedSeconds && ChangedNanoseconds == other.ChangedNanoseconds
        && RegularFile == other.RegularFile;
}

#ifdef _WIN32
namespace {

// File times count 100-nanosecond steps from 1601-01-01 UTC.
void SplitFileTime(qint64 time, qint64& seconds, qint64& nanoseconds)
{
    constexpr qint64 StepsPerSecond = 10'000'000;
    constexpr qint64 SecondsFrom1601To1970 = 11'644'473'600;
    seconds = time / StepsPerSecond - SecondsFrom1601To1970;
    nanoseconds = (time % StepsPerSecond) * 100;
}

} // namespace

std::optional<TItemDates::TIdentity> TItemDates::Ask(const QByteArray& nativePath)
{
    // Opened without access to the content, only to ask about it; folders need the backup flag.
    const WindowsApi::FileHandle file {CreateFileW(WindowsApi::WidePath(SystemPath::FromNative(nativePath)).c_str(), 0,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (!file.IsOpen())
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information {};
    FILE_BASIC_INFO times {};
    if (!GetFileInformationByHandle(file.Handle, &information)
        || !GetFileInformationByHandleEx(file.Handle, FileBasicInfo, &times, sizeof(times)))
        return std::nullopt;
    TIdentity identity;
    identity.Device = information.dwVolumeSerialNumber;
    identity.Inode = (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    identity.Size = (qint64(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    SplitFileTime(times.LastWriteTime.QuadPart, identity.ModifiedSeconds, identity.ModifiedNanoseconds);
    SplitFileTime(times.ChangeTime.QuadPart, identity.ChangedSeconds, identity.ChangedNanoseconds);
    identity.RegularFile
        = !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && GetFileType(file.Handle) == FILE_TYPE_DISK;
    return identity;
}
#else
std::optional<TItemDates::TIdentity> TItemDates::Ask(const QByteArray& nativePath)
{
    struct stat status
    {
    };
    if (::stat(nativePath.constData(), &status) != 0)
        return std::nullopt;
    TIdentity identity;
    identity.Device = status.st_dev;
    identity.Inode = status.st_ino;
    identity.Size = status.st_size;
    identity.ModifiedSeconds = status.st_mtim.tv_sec;
    identity.ModifiedNanoseconds = status.st_mtim.tv_nsec;
    identity.ChangedSeconds = status.st_ctim.tv_sec;
    identity.ChangedNanoseconds = status.st_ctim.tv_nsec;
    identity.RegularFile = S_ISREG(status.st_mode);
    return identity;
}
#endif

TItemDates::TItemDates(const QString& path)
    : m_path(path)
    , m_nativePath(SystemPath::ToNative(path))
    , m_identity(Ask(m_nativePath))
{
    if (m_identity)
        m_modified = QDateTime::fromSecsSinceEpoch(m_identity->ModifiedSeconds);
}

bool TItemDates::IsCurrent() const
{
    return Ask(m_nativePath) == m_identity;
}

QDateTime TItemDates::Taken()
{
    if (!m_taken) {
        const QDateTime content = m_identity && m_identity->RegularFile ? TakenFromContent(m_nativePath) : QDateTime();
        m_taken = content.isValid() ? content : m_modified;
    }
    return *m_taken;
}

namespace MediaTime {

QDateTime TakenFromBytes(const QByteArray& bytes)
{
    if (IsoMediaTime::LooksLikeMovie(bytes.left(HeadSize))) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return IsoMediaTime::CreationTime(buffer);
    }
    return ExifTime::TakenFromBytes(bytes);
}

} // namespace MediaTime
