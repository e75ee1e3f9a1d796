#include "TableDocument.h"

int TTableDocument::ColumnIndex(const QString& name) const
{
    for (size_t i = 0; i < Columns.size(); ++i) {
        if (Columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

qint64 TTableDocument::Cells() const
{
    return qint64(Rows.size()) * qint64(Columns.size() + 1);
}
