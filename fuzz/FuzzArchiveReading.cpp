// Feeds arbitrary bytes to the archive reader on zlib and holds every answer it gives against
// libzip's: an archive it opens libzip must open, an entry it finds or misses libzip must find or
// miss, and content it reads libzip must read, byte for byte. Where it declines, libzip answers
// for it in the program, so a decline is never a finding.
#include "PlainZipReader.h"
#include "ProjectArchive.h"
#include "StoreErrors.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Where the libzip module lies is found from the program's folder.
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QStringList names {QStringLiteral("Information.dat"),    QStringLiteral("INFORMATION.DAT"),
                                    QStringLiteral("VariavlesTable.xml"), QStringLiteral("renamestable.xml"),
                                    QStringLiteral("PatternsTable.xml"),  QStringLiteral("ExtensionsTable.xml")};
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<TPlainZipReader> plain = TPlainZipReader::Open(bytes, ProjectArchive::MaxEntryCount);
    if (!plain)
        return 0;
    try {
        const ProjectArchive::TReader libzip(bytes, ProjectArchive::TReader::TPath::LibzipAlone);
        for (const QString& name : names) {
            const std::optional<int> index = plain->Find(name);
            if (!index)
                continue;
            if ((*index >= 0) != libzip.HasEntry(name))
                std::abort();
            if (*index < 0)
                continue;
            if (const std::optional<QByteArray> content = plain->Read(*index, ProjectArchive::MaxEntrySize)) {
                if (libzip.ReadEntry(name) != *content)
                    std::abort();
            }
        }
    } catch (const StoreError&) {
        std::abort();
    }
    return 0;
}
