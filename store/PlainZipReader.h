#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// A reader of the plainest ZIP archives, on zlib alone: one directory at the end, no 64-bit
// extension, no extra fields, names and comments in ASCII, entries stored or deflated and not
// encrypted, every local header agreeing with the directory. That is every project this program
// or libzip ever wrote. It answers only where libzip, which reads everything else, would give
// the same answer: an archive it opens libzip opens, an entry it finds (or misses) libzip finds
// (or misses), content it reads libzip reads byte for byte. Anything else, and any failure, it
// declines with an empty answer and leaves to libzip, which knows what to call it.
class TPlainZipReader
{
public:
    // Empty when the archive is not one this reader is sure of, or holds more than
    // maxEntryCount entries. The bytes must outlive the reader.
    static std::optional<TPlainZipReader> Open(const QByteArray& bytes, qsizetype maxEntryCount);

    // The index of the first entry in the directory whose name equals name without regard to
    // letter case, compared as libzip's case-blind lookup compares them; -1 when there is none;
    // empty when the name is not one it can compare with certainty.
    std::optional<int> Find(const QString& name) const;
    // The whole content of the entry at index, inflated to exactly its declared size and checked
    // against its CRC; empty when the declared size is beyond maxSize or anything fails.
    std::optional<QByteArray> Read(int index, qint64 maxSize) const;

private:
    struct TEntry
    {
        QByteArray Name;
        quint16 Method;
        quint32 Crc;
        quint32 CompressedSize;
        quint32 Size;
        qsizetype DataAt;
    };

    explicit TPlainZipReader(const QByteArray& bytes)
        : m_bytes(&bytes)
    { }

    const QByteArray* m_bytes;
    std::vector<TEntry> m_entries;
};
