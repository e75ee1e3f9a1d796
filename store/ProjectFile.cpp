// Saving the store to a project file and loading it back. These are TDataBase's own members,
// kept apart from UnitData.cpp by their job; the two files are one class, so they call each other.
#include "ProjectFile.h"

#include "Clock.h"
#include "ExeVersion.h"
#include "PathPieces.h"
#include "ProjectArchive.h"
#include "RegularFile.h"
#include "SqlExec.h"
#include "StoreErrors.h"
#include "TableDocument.h"
#include "UnitData.h"

#include <QIODevice>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <optional>

namespace {

const QString InformationEntry = QStringLiteral("Information.dat");
// Spelled with a v: files in circulation carry this name, so reader and writer keep it.
const QString VariablesEntry = QStringLiteral("VariavlesTable.xml");
const QString RenamesEntry = QStringLiteral("RenamesTable.xml");
const QString PatternsEntry = QStringLiteral("PatternsTable.xml");
// Written only when a pattern does something with the extension; earlier versions look for
// the three entries above by name and pass this one by.
const QString ExtensionsEntry = QStringLiteral("ExtensionsTable.xml");

const QString VersionName = QStringLiteral("Tarvolin Version");
const QString SchemaName = QStringLiteral("Schema Version");

// No sound project file comes near this (the largest foreseen takes 0.7 MB); the whole file
// is held in memory while it loads.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
// The header has two short lines; every line becomes a string of its own.
constexpr qint64 MaxInformationSize = 64 * 1024;

QString VersionText(const TExeVersion& version)
{
    return QString::asprintf("%d.%d.%d", version.Major, version.Minor, version.Release);
}

// ---- the header entry

QByteArray EncodeInformation(const TExeVersion& version)
{
    const QString text = VersionName + u'=' + VersionText(version) + QStringLiteral("\r\n") + SchemaName + u'='
        + QString::number(ProjectFile::SchemaVersion) + QStringLiteral("\r\n");
    return text.toLatin1();
}

QString DecodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE)(bytes.mid(2));
    // Without a byte-order mark the text is in the system's 8-bit encoding.
    return QString::fromLocal8Bit(bytes);
}

// Lines end at CR LF, at a lone CR or at a lone LF.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// The value of the first line whose name matches without regard to letter case.
std::optional<QString> InformationValue(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const qsizetype separator = line.indexOf(u'=');
        if (separator >= 0 && QStringView(line).left(separator).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(separator + 1);
    }
    return std::nullopt;
}

int SchemaVersionOf(const QStringList& lines)
{
    const std::optional<QString> text = InformationValue(lines, SchemaName);
    if (!text)
        return 0;
    bool ok = false;
    const int version = text->toInt(&ok, 10);
    if (!ok)
        throw StoreError(QStringLiteral("schema version is not a number: ") + *text);
    return version;
}

QString SchemaWarning(const QString& fileName, const QStringList& lines)
{
    return QStringList {
        QStringLiteral("%1 は、新しいバージョンで作成されたファイルです。").arg(PathPieces::Name(fileName)),
        QStringLiteral("新しい機能の情報が失われる可能性があります。"),
        QStringLiteral("実行中のバージョン ") + VersionText(GetExeVersion()),
        QStringLiteral("作成したバージョン ") + InformationValue(lines, VersionName).value_or(QString()),
    }
        .join(QStringLiteral("\r\n"));
}

// ---- the table documents

void WriteTableDocument(ProjectArchive::TWriter& archive, const QString& entry, const QString& tableName,
                        QSqlQuery& query, const QString& order = QStringLiteral("Sort"))
{
    query.setForwardOnly(true);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM %1 ORDER BY %2;").arg(tableName, order));
    TableDocument::Write(query, tableName, archive.BeginEntry(entry));
    query.finish();
}

// How a loader binds one column: integers NULL → 0, Name NULL → empty text, Data NULL stays NULL.
enum class Binding
{
    Integer,
    Name,
    Data,
};

struct LoaderColumn
{
    QString Name;
    Binding How;
};

// Rows go in by a prepared statement that inserts this many at once: each execution has a
// fixed cost, which a statement per row paid a hundred thousand times for a large project.
// SQLite takes at most 999 values in one statement where it is built with its old limit.
constexpr qsizetype RowsPerInsert = 64;

// A prepared statement that inserts a number of rows, with the names of its placeholders in
// row order. Values are bound by name: Qt's binding by position formats a name for every value.
struct TRowsInsert
{
    QSqlQuery Query;
    std::vector<QString> Placeholders;

    TRowsInsert(const QSqlDatabase& database, const QString& table, const std::vector<LoaderColumn>& columns,
                qsizetype rowCount)
    {
        QStringList names;
        for (const LoaderColumn& column : columns)
            names << column.Name;
        QStringList rows;
        for (qsizetype r = 0; r < rowCount; ++r) {
            QStringList values;
            for (size_t c = 0; c < columns.size(); ++c) {
                Placeholders.push_back(QStringLiteral(":r%1c%2").arg(r).arg(c));
                values << Placeholders.back();
            }
            rows << u'(' + values.join(u',') + u')';
        }
        Query = QSqlQuery(database);
        const QString statement
            = QStringLiteral("INSERT INTO %1(%2) VALUES ").arg(table, names.join(u',')) + rows.join(u',');
        if (!Query.prepare(statement))
            throw DatabaseError(Query.lastError().text());
    }
};

// Inserts all rows of the document; a document without rows executes nothing. It runs inside
// the load's transaction.
void InsertRows(const QSqlDatabase& database, const TTableDocument& document, const QString& table,
                const std::vector<LoaderColumn>& columns)
{
    std::vector<size_t> indexes;
    for (const LoaderColumn& column : columns) {
        const int index = document.ColumnIndex(column.Name);
        const auto wanted
            = column.How == Binding::Integer ? TTableDocument::ColumnType::Int32 : TTableDocument::ColumnType::WideMemo;
        if (index < 0 || document.Columns[size_t(index)].DataType != wanted)
            throw StoreError(QStringLiteral("no column ") + column.Name);
        indexes.push_back(size_t(index));
    }
    const qsizetype rowCount = qsizetype(document.Rows.size());
    if (rowCount == 0)
        return;

    const QVariant zero(0);
    const QVariant emptyText(QStringLiteral(""));
    // Declared as text, as the column is.
    const QVariant nullText(QMetaType::fromType<QString>());
    const size_t width = columns.size();
    std::optional<TRowsInsert> whole;
    for (qsizetype first = 0; first < rowCount; first += RowsPerInsert) {
        const qsizetype count = std::min(RowsPerInsert, rowCount - first);
        // Only the last group may be shorter; its statement is prepared for it alone.
        std::optional<TRowsInsert> rest;
        if (count == RowsPerInsert && !whole)
            whole.emplace(database, table, columns, RowsPerInsert);
        if (count < RowsPerInsert)
            rest.emplace(database, table, columns, count);
        TRowsInsert& insert = count == RowsPerInsert ? *whole : *rest;
        for (qsizetype r = 0; r < count; ++r) {
            const std::vector<QVariant>& row = document.Rows[size_t(first + r)];
            for (size_t c = 0; c < width; ++c) {
                const QVariant& value = row[indexes[c]];
                const QString& placeholder = insert.Placeholders[size_t(r) * width + c];
                if (!value.isNull())
                    insert.Query.bindValue(placeholder, value);
                else if (columns[c].How == Binding::Integer)
                    insert.Query.bindValue(placeholder, zero);
                else
                    insert.Query.bindValue(placeholder, columns[c].How == Binding::Name ? emptyText : nullText);
            }
        }
        ExecOrThrow(insert.Query);
    }
}

void InsertVariablesRows(QSqlDatabase database, const TTableDocument& document)
{
    InsertRows(database, document, QStringLiteral("VariablesTable"),
               {{QStringLiteral("vId"), Binding::Integer},
                {QStringLiteral("Sort"), Binding::Integer},
                {QStringLiteral("Name"), Binding::Name},
                {QStringLiteral("Type"), Binding::Integer},
                {QStringLiteral("Data"), Binding::Data}});
}

void InsertRenamesRows(QSqlDatabase database, const TTableDocument& document)
{
    InsertRows(database, document, QStringLiteral("RenamesTable"),
               {{QStringLiteral("rId"), Binding::Integer},
                {QStringLiteral("Sort"), Binding::Integer},
                {QStringLiteral("Name"), Binding::Name}});
}

void InsertPatternsRows(QSqlDatabase database, const TTableDocument& document)
{
    InsertRows(database, document, QStringLiteral("PatternsTable"),
               {{QStringLiteral("rId"), Binding::Integer},
                {QStringLiteral("Sort"), Binding::Integer},
                {QStringLiteral("tId"), Binding::Integer},
                {QStringLiteral("Data"), Binding::Data},
                {QStringLiteral("vId"), Binding::Integer}});
}

void InsertExtensionsRows(QSqlDatabase database, const TTableDocument& document)
{
    InsertRows(database, document, QStringLiteral("ExtensionsTable"),
               {{QStringLiteral("rId"), Binding::Integer},
                {QStringLiteral("Mode"), Binding::Integer},
                {QStringLiteral("Data"), Binding::Data}});
}

bool HasExtensionOptions(QSqlQuery& query)
{
    ExecOrThrow(query, QStringLiteral("SELECT 1 FROM ExtensionsTable LIMIT 1;"));
    const bool any = query.next();
    query.finish();
    return any;
}

// While a project loads, SQLite checks no foreign keys row by row: with the checks on it must
// also empty the tables of the project before one row at a time, which took as long as
// inserting the new rows. The rows of each table are checked at once once they are in
// (CheckForeignKeys). The pragma does nothing inside a transaction; then the checks stay on
// row by row, which gives the same outcome.
class TForeignKeysOff
{
public:
    explicit TForeignKeysOff(const QSqlDatabase& database)
        : m_query(database)
    {
        ExecOrThrow(m_query, QStringLiteral("PRAGMA foreign_keys = OFF;"));
    }
    ~TForeignKeysOff() { m_query.exec(QStringLiteral("PRAGMA foreign_keys = ON;")); }
    TForeignKeysOff(const TForeignKeysOff&) = delete;
    TForeignKeysOff& operator=(const TForeignKeysOff&) = delete;

private:
    QSqlQuery m_query;
};

// Fails as an insert fails that the row-by-row check refuses.
void CheckForeignKeys(const QSqlDatabase& database, const QString& table)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    ExecOrThrow(query, QStringLiteral("PRAGMA foreign_key_check(%1);").arg(table));
    if (query.next())
        throw DatabaseError(QStringLiteral("FOREIGN KEY constraint failed"));
}

QByteArray ReadWholeFile(const QString& fileName)
{
    RegularFile::TReadResult file = RegularFile::Read(fileName, MaxFileSize);
    if (!file.Error.isEmpty())
        throw StoreError(file.Error);
    return std::move(file.Bytes);
}

// Reads one table entry and inserts its rows; a failure names the entry it happened in. The
// documents of one file share one bound of cells, which cellsLeft carries from one to the next.
void LoadTable(QSqlDatabase database, const ProjectArchive::TReader& archive, const QString& entry,
               const QString& table, void (*insertRows)(QSqlDatabase, const TTableDocument&), qint64& cellsLeft)
{
    const QByteArray bytes = archive.ReadEntry(entry);
    try {
        const TTableDocument document = TableDocument::Read(bytes, cellsLeft);
        cellsLeft -= document.Cells();
        insertRows(database, document);
        CheckForeignKeys(database, table);
    } catch (const StoreError& failure) {
        throw StoreError(entry + QStringLiteral(": ") + failure.Message);
    }
}

QString FailureReason(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StoreError& error) {
        return error.Message;
    } catch (const std::bad_alloc&) {
        return QStringLiteral("out of memory");
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace

void TDataBase::SaveToFile(const QString& FileName)
{
    // The whole archive is built in memory and then replaces the file in one rename, so a
    // failure at any step leaves the previous project as it was. Each document is deflated as
    // its rows are read.
    ProjectArchive::TWriter writer(Clock::Now());
    {
        const QByteArray information = EncodeInformation(GetExeVersion());
        QIODevice* device = writer.BeginEntry(InformationEntry);
        if (device->write(information) != information.size())
            throw StoreError(device->errorString());
        QSqlQuery query(Connection());
        WriteTableDocument(writer, VariablesEntry, QStringLiteral("VariablesTable"), query);
        WriteTableDocument(writer, RenamesEntry, QStringLiteral("RenamesTable"), query);
        WriteTableDocument(writer, PatternsEntry, QStringLiteral("PatternsTable"), query);
        if (HasExtensionOptions(query))
            WriteTableDocument(writer, ExtensionsEntry, QStringLiteral("ExtensionsTable"), query,
                               QStringLiteral("rId"));
    }
    const QByteArray archive = writer.Finish();

    const QString failure = RegularFile::Replace(FileName, archive);
    if (!failure.isEmpty())
        throw StoreError(failure);
    Modified = false;
}

bool TDataBase::LoadFromFile(const QString& FileName, QString* failureReason)
{
    try {
        const ProjectArchive::TReader archive(ReadWholeFile(FileName));
        const QStringList information = SplitLines(DecodeText(archive.ReadEntry(InformationEntry, MaxInformationSize)));
        // The warning comes before the store is touched: while it is shown, the windows may
        // draw from the store, and they find it as it was.
        if (SchemaVersionOf(information) > ProjectFile::SchemaVersion)
            ShowInformation(SchemaWarning(FileName, information));
        // The new content is built in one transaction and takes the old one's place only when
        // every table went in: a file that fails anywhere leaves the store as it was.
        const QSqlDatabase database = Connection();
        const TForeignKeysOff rowChecksOff(database);
        RunAsOneTransaction(database, [&] {
            DatabaseInitialize();
            qint64 cellsLeft = TableDocument::MaxCells;
            LoadTable(database, archive, VariablesEntry, QStringLiteral("VariablesTable"), InsertVariablesRows,
                      cellsLeft);
            LoadTable(database, archive, RenamesEntry, QStringLiteral("RenamesTable"), InsertRenamesRows, cellsLeft);
            LoadTable(database, archive, PatternsEntry, QStringLiteral("PatternsTable"), InsertPatternsRows, cellsLeft);
            if (archive.HasEntry(ExtensionsEntry))
                LoadTable(database, archive, ExtensionsEntry, QStringLiteral("ExtensionsTable"), InsertExtensionsRows,
                          cellsLeft);
        });
    } catch (...) {
        // Whatever went wrong, the user learns only that the file could not be handled. The
        // reason is kept for those who ask for it. The store, its lists and Modified stay as
        // they were, so unsaved work is still there to be saved.
        if (failureReason)
            *failureReason = FailureReason(std::current_exception());
        ShowInformation(ProjectFile::LoadFailedMessage);
        return false;
    }
    Modified = false;
    RefreshTarvolinDB();
    return true;
}
