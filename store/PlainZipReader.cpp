#include "PlainZipReader.h"

#include <cstring>
#include <zlib.h>
#ifndef _WIN32
#include <strings.h>
#endif

namespace {

constexpr quint32 LocalSignature = 0x04034b50;
constexpr quint32 CentralSignature = 0x02014b50;
constexpr quint32 EndSignature = 0x06054b50;
constexpr quint32 End64LocatorSignature = 0x07064b50;
constexpr qsizetype LocalHeaderSize = 30;
constexpr qsizetype CentralHeaderSize = 46;
constexpr qsizetype EndSize = 22;
constexpr qsizetype End64LocatorSize = 20;
constexpr qsizetype MaxCommentSize = 0xFFFF;
// How far from the end libzip looks for the end record: a whole comment, the record, and the
// 64-bit locator before it.
constexpr qsizetype EndSearchSize = MaxCommentSize + EndSize + End64LocatorSize;
constexpr quint16 Stored = 0;
constexpr quint16 Deflated = 8;
// Flags that change nothing in how an entry is read: deflate's speed (bits 1 and 2), sizes
// repeated in a descriptor after the data (bit 3), names in UTF-8 (bit 11). Any other, first of
// all encryption (bit 0), leaves the entry to libzip.
constexpr quint16 HarmlessFlags = 0x0002 | 0x0004 | 0x0008 | 0x0800;

quint16 Get16(const uchar* at)
{
    return quint16(at[0] | at[1] << 8);
}

quint32 Get32(const uchar* at)
{
    return quint32(Get16(at)) | quint32(Get16(at + 2)) << 16;
}

// What libzip takes for ASCII in a name or a comment: it leaves such text as it is, whatever the
// flags say, where anything else is checked as UTF-8 or converted from code page 437.
bool IsPlainText(const uchar* at, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i)
        if (!((at[i] > 31 && at[i] < 128) || at[i] == '\r' || at[i] == '\n' || at[i] == '\t'))
            return false;
    return true;
}

// The end record, when there is exactly one candidate where libzip looks for it and its comment
// reaches the end of the file exactly. Several candidates libzip weighs against each other, and a
// record that leaves bytes after its comment it accepts: neither is certain here.
std::optional<qsizetype> FindEndRecord(const uchar* bytes, qsizetype size)
{
    std::optional<qsizetype> found;
    const qsizetype lowest = std::max<qsizetype>(0, size - EndSearchSize);
    for (qsizetype at = size - EndSize; at >= lowest; --at) {
        if (Get32(bytes + at) != EndSignature)
            continue;
        if (found || at + EndSize + Get16(bytes + at + 20) != size)
            return std::nullopt;
        found = at;
    }
    if (found && *found >= End64LocatorSize && Get32(bytes + *found - End64LocatorSize) == End64LocatorSignature)
        return std::nullopt;
    return found;
}

// The C library's comparison without regard to case, in the locale of the moment: libzip's own.
int CompareIgnoringCase(const char* left, const char* right)
{
#ifdef _WIN32
    return _stricmp(left, right);
#else
    return strcasecmp(left, right);
#endif
}

} // namespace

std::optional<TPlainZipReader> TPlainZipReader::Open(const QByteArray& bytes, qsizetype maxEntryCount)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    const std::optional<qsizetype> endAt = FindEndRecord(data, size);
    if (!endAt)
        return std::nullopt;
    const uchar* end = data + *endAt;
    const quint16 count = Get16(end + 10);
    const qsizetype directorySize = Get32(end + 12);
    const qsizetype directoryAt = Get32(end + 16);
    // One disk; the directory right before the record; no 64-bit markers (a count of 0xFFFF is
    // beyond the bound).
    if (Get32(end + 4) != 0 || Get16(end + 8) != count || count == 0 || count > maxEntryCount
        || directoryAt + directorySize != *endAt)
        return std::nullopt;

    TPlainZipReader reader(bytes);
    reader.m_entries.reserve(count);
    qsizetype at = directoryAt;
    for (int i = 0; i < count; ++i) {
        if (at + CentralHeaderSize > *endAt)
            return std::nullopt;
        const uchar* header = data + at;
        const quint16 flags = Get16(header + 8);
        const qsizetype nameSize = Get16(header + 28);
        const qsizetype extraSize = Get16(header + 30);
        const qsizetype commentSize = Get16(header + 32);
        const qsizetype localAt = Get32(header + 42);
        TEntry entry {QByteArray(), Get16(header + 10), Get32(header + 16), Get32(header + 20), Get32(header + 24), 0};
        if (Get32(header) != CentralSignature || (flags & ~HarmlessFlags) != 0
            || (entry.Method != Stored && entry.Method != Deflated) || entry.CompressedSize == 0xFFFFFFFFu
            || entry.Size == 0xFFFFFFFFu || Get16(header + 34) != 0 || extraSize != 0 || nameSize == 0
            || at + CentralHeaderSize + nameSize + commentSize > *endAt
            || !IsPlainText(header + CentralHeaderSize, nameSize + commentSize))
            return std::nullopt;
        entry.Name = QByteArray(reinterpret_cast<const char*>(header + CentralHeaderSize), nameSize);
        at += CentralHeaderSize + nameSize + commentSize;

        // The local header must say what the directory says, and the data must lie between it
        // and the directory.
        if (localAt + LocalHeaderSize > directoryAt)
            return std::nullopt;
        const uchar* local = data + localAt;
        entry.DataAt = localAt + LocalHeaderSize + Get16(local + 26);
        if (Get32(local) != LocalSignature || Get16(local + 6) != flags || Get16(local + 8) != entry.Method
            || Get16(local + 28) != 0 || Get16(local + 26) != nameSize
            || entry.DataAt + qsizetype(entry.CompressedSize) > directoryAt
            || std::memcmp(local + LocalHeaderSize, entry.Name.constData(), size_t(nameSize)) != 0)
            return std::nullopt;
        reader.m_entries.push_back(std::move(entry));
    }
    if (at != *endAt)
        return std::nullopt;
    return reader;
}

std::optional<int> TPlainZipReader::Find(const QString& name) const
{
    const QByteArray wanted = name.toUtf8();
    if (wanted.isEmpty() || !IsPlainText(reinterpret_cast<const uchar*>(wanted.constData()), wanted.size()))
        return std::nullopt;
    // Compared as libzip compares them, on names that read the same in every encoding libzip
    // might take them for; the first in the directory wins, as in libzip.
    for (int i = 0; i < int(m_entries.size()); ++i)
        if (CompareIgnoringCase(wanted.constData(), m_entries[size_t(i)].Name.constData()) == 0)
            return i;
    return -1;
}

std::optional<QByteArray> TPlainZipReader::Read(int index, qint64 maxSize) const
{
    const TEntry& entry = m_entries.at(size_t(index));
    if (qint64(entry.Size) > maxSize)
        return std::nullopt;
    const char* data = m_bytes->constData() + entry.DataAt;
    QByteArray content;
    if (entry.Method == Stored) {
        if (entry.CompressedSize != entry.Size)
            return std::nullopt;
        content = QByteArray(data, qsizetype(entry.Size));
    } else {
        // All at once, into exactly the declared room: the stream must end there and then, and
        // use up every compressed byte.
        content = QByteArray(qsizetype(entry.Size), Qt::Uninitialized);
        z_stream stream {};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return std::nullopt;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        stream.avail_in = uInt(entry.CompressedSize);
        stream.next_out = reinterpret_cast<Bytef*>(content.data());
        stream.avail_out = uInt(entry.Size);
        const int result = inflate(&stream, Z_FINISH);
        const bool whole = result == Z_STREAM_END && stream.avail_in == 0 && stream.avail_out == 0;
        inflateEnd(&stream);
        if (!whole)
            return std::nullopt;
    }
    if (quint32(crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size()))) != entry.Crc)
        return std::nullopt;
    return content;
}
