#include "PatternStorage.h"

#include "SqlExec.h"
#include "TypeCodes.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

namespace {

const QString LoadParts
    = QStringLiteral("  SELECT P.tId, P.vId,\r\n"
                     "  CASE WHEN P.vId = 0 THEN T.Type ELSE V.Type END AS Type,\r\n"
                     "  TT.Name AS TypeName,\r\n"
                     "  Format, T.Name AS tName, V.Name AS vName,\r\n"
                     "  CASE WHEN P.vId =0 THEN P.Data ELSE V.Data END AS Data\r\n"
                     "  FROM PatternsTable AS P\r\n"
                     "  LEFT JOIN TemplateTable AS T ON P.tId = T.tId\r\n"
                     "  LEFT JOIN VariablesTable AS V ON P.vId = V.vId\r\n"
                     "  LEFT JOIN TypeTable AS TT ON (CASE WHEN P.vId =0 THEN T.Type ELSE V.Type END)=TT.Type\r\n"
                     "  WHERE rId = :rId\r\n"
                     "  ORDER BY P.Sort");
const QString SelectName = QStringLiteral("SELECT Name FROM RenamesTable WHERE rId = :rId");
const QString InsertPattern = QStringLiteral("INSERT INTO RenamesTable(Name) VALUES(:Name)");
const QString LastInsertId = QStringLiteral("SELECT last_insert_rowid()");
const QString UpdatePattern = QStringLiteral("UPDATE RenamesTable SET Name = :Name WHERE rId = :rId");
const QString DeleteParts = QStringLiteral("DELETE FROM PatternsTable WHERE rId = :rId");
const QString InsertParts = QStringLiteral("INSERT INTO PatternsTable(rId, Sort, tId,vId, Data)\r\n"
                                           "VALUES(:rId, :Sort, :tId, :vId, :Data);");

// A savepoint rather than BEGIN: it works whether or not a transaction is already open.
const QString Begin = QStringLiteral("SAVEPOINT PatternSave");
const QString Commit = QStringLiteral("RELEASE PatternSave");
const QString Rollback = QStringLiteral("ROLLBACK TO PatternSave");

// RenamesTable.Name is NOT NULL, and Qt binds a null QString as NULL.
QString NotNull(const QString& text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

int WriteRows(const QSqlDatabase& database, int rId, const QString& Name, const TPatternTable& table,
              const TExtensionOption& extension)
{
    if (rId == -1) {
        QSqlQuery insert(database);
        insert.prepare(InsertPattern);
        insert.bindValue(QStringLiteral(":Name"), NotNull(Name));
        ExecOrThrow(insert);
        QSqlQuery lastId(database);
        ExecOrThrow(lastId, LastInsertId);
        lastId.next();
        rId = lastId.value(0).toInt();
    } else {
        QSqlQuery update(database);
        update.prepare(UpdatePattern);
        update.bindValue(QStringLiteral(":rId"), rId);
        update.bindValue(QStringLiteral(":Name"), NotNull(Name));
        ExecOrThrow(update);
        QSqlQuery remove(database);
        remove.prepare(DeleteParts);
        remove.bindValue(QStringLiteral(":rId"), rId);
        ExecOrThrow(remove);
    }
    ExtensionOptions::Write(database, rId, extension);
    if (table.IsEmpty())
        return rId;

    // One list per parameter, all filled in the same loop so that their lengths agree.
    QVariantList rIds, sorts, tIds, vIds, data;
    for (int i = 0; i < table.RowCount(); ++i) {
        const TPatternRow& row = table.Row(i);
        // A source-name part keeps its steps; without them it stores NULL, as earlier versions did.
        const bool ownValue = !row.IsLinked()
            && (row.Type == TypeCodes::Text || row.Type == TypeCodes::DateTime || row.Type == TypeCodes::Number
                || (row.Type == TypeCodes::SourceName && !row.Data.isEmpty()));
        rIds << rId;
        sorts << i + 1;
        tIds << row.tId;
        vIds << row.vId;
        data << (ownValue ? QVariant(row.Data) : QVariant(QMetaType::fromType<QString>()));
    }
    QSqlQuery parts(database);
    parts.prepare(InsertParts);
    parts.bindValue(QStringLiteral(":rId"), rIds);
    parts.bindValue(QStringLiteral(":Sort"), sorts);
    parts.bindValue(QStringLiteral(":tId"), tIds);
    parts.bindValue(QStringLiteral(":vId"), vIds);
    parts.bindValue(QStringLiteral(":Data"), data);
    ExecBatchOrThrow(parts);
    return rId;
}

} // namespace

TPatternTable LoadPatternTable(const QSqlDatabase& database, int rId)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(LoadParts);
    query.bindValue(QStringLiteral(":rId"), rId);
    ExecOrThrow(query);
    TPatternTable table = TPatternTable::PatternInitial();
    while (query.next()) {
        TPatternRow row;
        row.tId = query.value(0).toLongLong();
        row.vId = query.value(1).toLongLong();
        row.Type = query.value(2).toLongLong();
        row.TypeName = query.value(3).toString();
        row.Format = query.value(4).toString();
        row.tName = query.value(5).toString();
        row.vName = query.value(6).toString();
        row.Data = query.value(7).toString();
        table.Insert(-1, std::move(row));
    }
    table.SetCurrentRow(0);
    return table;
}

QString LoadPatternName(const QSqlDatabase& database, int rId)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(SelectName);
    query.bindValue(QStringLiteral(":rId"), rId);
    ExecOrThrow(query);
    return query.next() ? query.value(0).toString() : QString();
}

int SavePatternTable(const QSqlDatabase& database, int rId, const QString& Name, const TPatternTable& table,
                     const TExtensionOption& extension)
{
    QSqlQuery transaction(database);
    ExecOrThrow(transaction, Begin);
    try {
        rId = WriteRows(database, rId, Name, table, extension);
        ExecOrThrow(transaction, Commit);
    } catch (...) {
        QSqlQuery undo(database);
        undo.exec(Rollback);
        undo.exec(Commit);
        throw;
    }
    return rId;
}
