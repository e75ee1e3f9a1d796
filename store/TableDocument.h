#pragma once

#include <QByteArray>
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
    // What the rows weigh against the bound of a load: each value and each row itself.
    qint64 Cells() const;
};

namespace TableDocument {

// Bounds of what documents may hold, beyond any real project, so that a small project file
// cannot make the loader allocate or work without bound. The largest project foreseen,
// 10,000 patterns of ten parts and 1,000 variables, has 5 columns, 646,000 cells in all
// documents together and no text longer than 19 characters. Cells cost the most time to
// load: their bound leaves 2.3 times that project, and a file of 1 MiB that reaches it still
// loads within seconds.
constexpr qsizetype MaxColumns = 64;
constexpr qint64 MaxCells = 1'500'000;
constexpr qsizetype MaxTextLength = 64 * 1024;

// Every row of an executed SELECT on the table tableName, with its columns, as one document.
QByteArray Write(QSqlQuery& query, const QString& tableName);
// The same document written to the device a piece at a time, as the rows are read. Throws
// StoreError when the device refuses the bytes.
void Write(QSqlQuery& query, const QString& tableName, QIODevice* device);

// Reads the first table of a document; a table without a row list has no rows. Throws
// StoreError with the reason when the document is not well-formed, lacks an element on the
// way to its columns, holds a value that does not decode, or goes beyond MaxColumns,
// maxCells, MaxTextLength or the bounds of its markup (MarkupBounds).
TTableDocument Read(QIODevice* device, qint64 maxCells = MaxCells);
TTableDocument Read(const QByteArray& document, qint64 maxCells = MaxCells);

} // namespace TableDocument
