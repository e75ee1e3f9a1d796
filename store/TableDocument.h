#pragma once

#include <QString>
#include <QVariant>
#include <vector>

class QIODevice;
class QSqlQuery;

// One store table as it travels inside a project file: an XML document with the column
// definitions followed by the rows. Integers stand as attributes, texts as UTF-16LE hex in
// a CDATA section, and a NULL value is simply absent.
struct TTableDocument
{
    enum class ColumnType
    {
        Int32,
        WideMemo,
    };

    struct Column
    {
        QString Name;
        ColumnType DataType;
    };

    std::vector<Column> Columns;
    // One value per column: an int, a QString, or a null QVariant for NULL.
    std::vector<std::vector<QVariant>> Rows;

    // The column of that name, compared without regard to letter case; -1 when there is none.
    int ColumnIndex(const QString& name) const;
};

namespace TableDocument {

// Writes every row of an executed SELECT on the table tableName, with its columns, as one
// document. Throws StoreError when the device refuses the bytes.
void Write(QSqlQuery& query, const QString& tableName, QIODevice* device);

// Reads the first table of a document; a table without a row list has no rows. Throws
// StoreError with the reason when the document is not well-formed, lacks an element on the
// way to its columns, or holds a value that does not decode.
TTableDocument Read(QIODevice* device);

} // namespace TableDocument
