// Feeds arbitrary bytes to the table-document reader. Inside a project file every document is
// compressed and checksummed, so the loader's target rarely reaches the XML; this one does.
#include "StoreErrors.h"
#include "TableDocument.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    try {
        const TTableDocument table = TableDocument::Read(&buffer);
        // Every row the reader hands out has one value per column.
        for (const auto& row : table.Rows) {
            if (row.size() != table.Columns.size())
                std::abort();
        }
    } catch (const StoreError&) { }
    return 0;
}
