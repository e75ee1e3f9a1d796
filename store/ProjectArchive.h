#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

struct zip;

// The ZIP container of a project file, held whole in memory.
namespace ProjectArchive {

struct Entry
{
    QString Name;
    QByteArray Data;
};

// No entry of a project file comes near this; anything larger is refused before it is
// inflated, so a small file cannot make the loader allocate without bound.
constexpr qint64 MaxEntrySize = 256 * 1024 * 1024;

// zlib's own default level.
constexpr int DeflateLevel = 6;

// The archive of the entries in the given order, each deflated at DeflateLevel and stamped
// with the local time modified. Throws StoreError when the archive cannot be built.
QByteArray Write(const std::vector<Entry>& entries, const QDateTime& modified);

// Reads entries of an archive held in memory.
class TReader
{
public:
    // Throws StoreError when the bytes are not a ZIP archive.
    explicit TReader(QByteArray bytes);
    ~TReader();
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    // The whole content of the entry, found by name without regard to letter case. Throws
    // StoreError when the entry is missing, is neither stored nor deflated, is larger than
    // MaxEntrySize, does not inflate to its declared size, or fails its CRC check.
    QByteArray ReadEntry(const QString& name) const;

private:
    const QByteArray m_bytes; // libzip reads from this buffer until the archive is discarded
    struct zip* m_zip = nullptr;
};

} // namespace ProjectArchive
