#pragma once

#include "PlainZipReader.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

class QIODevice;

struct TArchiveModule;

// The ZIP container of a project file, held whole in memory.
namespace ProjectArchive {

// Bounds of what a project file may hold, far beyond any real project, so that a small file
// cannot make the loader allocate without bound: an entry declared larger than its bound is
// refused before it is inflated, and one that inflates past its declared size as soon as it
// does. The largest project foreseen (10,000 patterns of ten parts) has four entries, the
// largest of which inflates to 9.4 MB.
constexpr qint64 MaxEntrySize = 32 * 1024 * 1024;
constexpr qint64 MaxEntryCount = 64;

// zlib's own default level.
constexpr int DeflateLevel = 6;

// Builds an archive in memory, one entry after another, each deflated at DeflateLevel as its
// bytes come, so that a large document is never held whole. Headers and deflate settings are
// libzip's (made by Unix, no extra fields, the DOS time of the local time modified), with
// which earlier versions wrote their files: the same project gives the same bytes.
class TWriter
{
public:
    explicit TWriter(const QDateTime& modified);
    ~TWriter();
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    // Starts an entry and ends the one before it; the entry's bytes are written to the device
    // returned, which stays the writer's and is valid until the next entry starts or the
    // archive is finished. A write to it fails, with the reason as its errorString(), when
    // deflating fails.
    QIODevice* BeginEntry(const QString& name);
    // The whole archive. Throws StoreError when an entry or the archive outgrows what a ZIP
    // without its 64-bit extension can say.
    QByteArray Finish();

private:
    class TEntryDevice;
    void EndEntry();

    QByteArray m_bytes;
    QByteArray m_directory;
    quint16 m_dosTime = 0;
    quint16 m_dosDate = 0;
    quint16 m_entryCount = 0;
    std::unique_ptr<TEntryDevice> m_entry;
};

// Reads entries of an archive held in memory: on zlib alone (TPlainZipReader) whatever it can
// read with certainty, which is every project the program writes; through libzip, loaded from
// its module on first need, everything else and every failure, so that libzip alone decides what
// is refused and in which words.
class TReader
{
public:
    enum class TPath
    {
        Any,
        // Only through libzip: the judge the reader on zlib is compared with.
        LibzipAlone,
    };

    // Throws StoreError when the bytes are not a ZIP archive or hold more than MaxEntryCount entries.
    explicit TReader(QByteArray bytes, TPath path = TPath::Any);
    ~TReader();
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    // The whole content of the entry, found by name without regard to letter case. Throws
    // StoreError when the entry is missing, is neither stored nor deflated, is larger than
    // maxSize, does not inflate to its declared size, or fails its CRC check.
    QByteArray ReadEntry(const QString& name, qint64 maxSize = MaxEntrySize) const;
    // Whether the archive has an entry of that name, found as ReadEntry finds it.
    bool HasEntry(const QString& name) const;
    // Whether libzip had to be asked so far.
    bool UsedLibzip() const { return m_archive != nullptr; }

private:
    void* LibzipArchive() const;

    const QByteArray m_bytes; // both readers read from this buffer until the archive is closed
    std::optional<TPlainZipReader> m_plain;
    mutable const TArchiveModule* m_module = nullptr;
    mutable void* m_archive = nullptr;
};

} // namespace ProjectArchive
