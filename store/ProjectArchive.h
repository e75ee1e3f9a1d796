#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

struct TArchiveModule;

// The ZIP container of a project file, held whole in memory.
namespace ProjectArchive {

struct Entry
{
    QString Name;
    QByteArray Data;
};

// Bounds of what a project file may hold, far beyond any real project, so that a small file
// cannot make the loader allocate without bound: an entry declared larger than its bound is
// refused before it is inflated, and one that inflates past its declared size as soon as it
// does. The largest project foreseen (10,000 patterns of ten parts) has four entries, the
// largest of which inflates to 9.4 MB.
constexpr qint64 MaxEntrySize = 32 * 1024 * 1024;
constexpr qint64 MaxEntryCount = 64;

// zlib's own default level.
constexpr int DeflateLevel = 6;

// The archive of the entries in the given order, each deflated at DeflateLevel and stamped
// with the local time modified. Throws StoreError when the archive cannot be built.
QByteArray Write(const std::vector<Entry>& entries, const QDateTime& modified);

// Reads entries of an archive held in memory.
class TReader
{
public:
    // Throws StoreError when the bytes are not a ZIP archive or hold more than MaxEntryCount entries.
    explicit TReader(QByteArray bytes);
    ~TReader();
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    // The whole content of the entry, found by name without regard to letter case. Throws
    // StoreError when the entry is missing, is neither stored nor deflated, is larger than
    // maxSize, does not inflate to its declared size, or fails its CRC check.
    QByteArray ReadEntry(const QString& name, qint64 maxSize = MaxEntrySize) const;
    // Whether the archive has an entry of that name, found as ReadEntry finds it.
    bool HasEntry(const QString& name) const;

private:
    const QByteArray m_bytes; // libzip reads from this buffer until the archive is closed
    const TArchiveModule& m_module;
    void* m_archive = nullptr;
};

} // namespace ProjectArchive
