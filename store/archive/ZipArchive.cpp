#include "ArchiveModule.h"
#include "ModuleEntry.h"
#include "StoreErrors.h"

#include <memory>
#include <zip.h>

namespace {

[[noreturn]] void Fail(const QString& what, zip_error_t* error)
{
    throw StoreError(what + QStringLiteral(": ") + QString::fromLocal8Bit(zip_error_strerror(error)));
}

[[noreturn]] void Fail(const QString& what)
{
    throw StoreError(what);
}

struct ErrorGuard
{
    zip_error_t Error;
    ErrorGuard() { zip_error_init(&Error); }
    ~ErrorGuard() { zip_error_fini(&Error); }
};

struct SourceUnref
{
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceUnref>;

struct ArchiveDiscard
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDiscard>;

struct FileClose
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using FilePtr = std::unique_ptr<zip_file_t, FileClose>;

using ProjectArchive::MaxEntryCount;

// An archive read from bytes its owner keeps: libzip reads from them until it is discarded.
class TReader
{
public:
    explicit TReader(const QByteArray& bytes);
    ~TReader();
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;
    QByteArray ReadEntry(const QString& name, qint64 maxSize) const;
    bool HasEntry(const QString& name) const;

private:
    const QByteArray& m_bytes;
    zip_t* m_zip = nullptr;
};

TReader::TReader(const QByteArray& bytes)
    : m_bytes(bytes)
{
    // libzip takes no bytes at all for an archive without entries.
    if (m_bytes.isEmpty())
        Fail(QStringLiteral("empty file"));
    ErrorGuard guard;
    SourcePtr source(zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &guard.Error));
    if (!source)
        Fail(QStringLiteral("the archive cannot be opened"), &guard.Error);
    ArchivePtr archive(zip_open_from_source(source.get(), ZIP_RDONLY, &guard.Error));
    if (!archive)
        Fail(QStringLiteral("the archive cannot be opened"), &guard.Error);
    source.release(); // the archive owns it now
    // Every lookup by name walks all entries.
    if (zip_get_num_entries(archive.get(), 0) > MaxEntryCount)
        Fail(QStringLiteral("the archive has more than %1 entries").arg(MaxEntryCount));
    m_zip = archive.release(); // from here the destructor discards it
}

TReader::~TReader()
{
    zip_discard(m_zip);
}

bool TReader::HasEntry(const QString& name) const
{
    return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

QByteArray TReader::ReadEntry(const QString& name, qint64 maxSize) const
{
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        Fail(QStringLiteral("no entry ") + name);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) < 0)
        Fail(name, zip_get_error(m_zip));
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if ((stat.valid & needed) != needed)
        Fail(QStringLiteral("incomplete entry ") + name);
    if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)
        Fail(QStringLiteral("unsupported compression method in ") + name);
    if (stat.encryption_method != ZIP_EM_NONE)
        Fail(QStringLiteral("encrypted entry ") + name);
    if (stat.size > zip_uint64_t(maxSize))
        Fail(QStringLiteral("an entry is larger than %1 bytes: %2").arg(maxSize).arg(name));

    FilePtr file(zip_fopen_index(m_zip, zip_uint64_t(index), 0));
    if (!file)
        Fail(name, zip_get_error(m_zip));
    // libzip does not hold the inflated bytes to the declared size, and it checks the CRC only
    // when the last byte has been read: nothing is used before the loop ends cleanly.
    // The declared size is within maxSize: the content is given its room at once rather than
    // grown as it comes.
    QByteArray content;
    content.reserve(qsizetype(stat.size));
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), chunk, sizeof chunk);
        if (read < 0 && zip_error_code_zip(zip_file_get_error(file.get())) == ZIP_ER_CRC)
            Fail(QStringLiteral("CRC mismatch in ") + name);
        if (read < 0)
            Fail(name, zip_file_get_error(file.get()));
        if (read == 0)
            break;
        if (zip_uint64_t(content.size()) + zip_uint64_t(read) > stat.size)
            Fail(QStringLiteral("an entry inflates beyond its declared size: ") + name);
        content.append(chunk, qsizetype(read));
    }
    if (zip_uint64_t(content.size()) != stat.size)
        Fail(QStringLiteral("an entry inflates short of its declared size: ") + name);
    return content;
}

void* OpenArchive(const QByteArray& bytes, QString* failure)
{
    try {
        return new TReader(bytes);
    } catch (const StoreError& error) {
        *failure = error.Message;
        return nullptr;
    }
}

void CloseArchive(void* archive)
{
    delete static_cast<TReader*>(archive);
}

QString ReadArchiveEntry(void* archive, const QString& name, qint64 maxSize, QByteArray* content)
{
    try {
        *content = static_cast<const TReader*>(archive)->ReadEntry(name, maxSize);
        return {};
    } catch (const StoreError& failure) {
        return failure.Message;
    }
}

bool ArchiveHasEntry(void* archive, const QString& name)
{
    return static_cast<const TReader*>(archive)->HasEntry(name);
}

} // namespace

TARVOLIN_MODULE_ENTRY const TArchiveModule* tarvolin_archive_module()
{
    static const TArchiveModule module {OpenArchive, CloseArchive, ReadArchiveEntry, ArchiveHasEntry};
    return &module;
}
