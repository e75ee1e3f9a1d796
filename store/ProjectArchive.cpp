#include "ProjectArchive.h"

#include "ArchiveModule.h"
#include "StoreErrors.h"
#ifdef TARVOLIN_LOAD_MODULES
#include "LoadedModule.h"
#endif

namespace {

// libzip, and libcrypto and bzip2 with it, are loaded when the first project is read or
// written, not when the program starts. A module that cannot be loaded fails the load or the
// save like a damaged file does.
const TArchiveModule& Module()
{
#ifdef TARVOLIN_LOAD_MODULES
    try {
        static const TArchiveModule* const module = reinterpret_cast<const TArchiveModule* (*)()>(
            LoadedModule::Entry("archive", TARVOLIN_ARCHIVE_MODULE_ENTRY))();
        return *module;
    } catch (const LoadedModule::TMissing& missing) {
        throw StoreError(QString::fromStdString(missing.what()));
    }
#else
    return *tarvolin_archive_module();
#endif
}

void ThrowIfFailed(const QString& failure)
{
    if (!failure.isEmpty())
        throw StoreError(failure);
}

} // namespace

namespace ProjectArchive {

QByteArray Write(const std::vector<Entry>& entries, const QDateTime& modified)
{
    QByteArray archive;
    ThrowIfFailed(Module().Write(entries, modified, &archive));
    return archive;
}

TReader::TReader(QByteArray bytes)
    : m_bytes(std::move(bytes))
    , m_module(Module())
{
    QString failure;
    m_archive = m_module.Open(m_bytes, &failure);
    ThrowIfFailed(failure);
}

TReader::~TReader()
{
    m_module.Close(m_archive);
}

bool TReader::HasEntry(const QString& name) const
{
    return m_module.HasEntry(m_archive, name);
}

QByteArray TReader::ReadEntry(const QString& name, qint64 maxSize) const
{
    QByteArray content;
    ThrowIfFailed(m_module.ReadEntry(m_archive, name, maxSize, &content));
    return content;
}

} // namespace ProjectArchive
