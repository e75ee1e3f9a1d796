// Copying, deleting, testing and reordering patterns and variables.
#include "SqlExec.h"
#include "UnitData.h"

#include <QVariantList>
#include <algorithm>
#include <vector>

namespace {

const QString DeletePatternParts = QStringLiteral("DELETE FROM PatternsTable WHERE rId = :rId");
const QString DeletePattern = QStringLiteral("DELETE FROM RenamesTable WHERE rId = :rId");
const QString DuplicatePattern
    = QStringLiteral("INSERT INTO RenamesTable(Name) SELECT Name FROM RenamesTable WHERE rId = :rId");
const QString LastInsertId = QStringLiteral("SELECT last_insert_rowid()");
const QString DuplicateParts
    = QStringLiteral("INSERT INTO PatternsTable(rId, Sort, tId, Data, vId)\n"
                     "  SELECT :DestId, Sort, tId, Data, vId FROM PatternsTable WHERE rId = :SourceId");
const QString DuplicateExtension
    = QStringLiteral("INSERT INTO ExtensionsTable(rId, Mode, Data)\n"
                     "  SELECT :DestId, Mode, Data FROM ExtensionsTable WHERE rId = :SourceId");
const QString SelectVariableUses = QStringLiteral("SELECT vId FROM PatternsTable WHERE vId = :vId");
const QString SelectVariableUsers
    = QStringLiteral("SELECT Name FROM RenamesTable WHERE rId IN (SELECT rId FROM PatternsTable WHERE vId = :vId)\n"
                     "  ORDER BY Sort");
const QString DeleteVariable = QStringLiteral("DELETE FROM VariablesTable WHERE vId = :vId");

// -1 as destination stands for the end of the list.
constexpr int EndOfList = -1;

// The rows whose places change when SourceId moves to DestId, in list order.
QString RangeStatement(const char* table, const char* key, int DestId)
{
    if (DestId == EndOfList)
        return QString::asprintf("SELECT %s, Sort FROM %s ", key, table)
            + QString::asprintf("WHERE Sort >=(SELECT Sort FROM %s WHERE %s = :SourceId )", table, key)
            + QStringLiteral("ORDER BY Sort");
    return QString::asprintf("SELECT %s, Sort FROM %s WHERE Sort ", key, table)
        + QString::asprintf("BETWEEN (SELECT MIN(Sort) FROM %s WHERE %s = :SourceId or %s = :DestId) ", table, key, key)
        + QString::asprintf("  AND   (SELECT MAX(Sort) FROM %s WHERE %s = :SourceId or %s = :DestId) ", table, key, key)
        + QStringLiteral("ORDER BY Sort");
}

// Moves the row SourceId to the place of the row DestId: every row in between, the destination
// included, shifts one place toward the source's old place. Only the fixed table and key names
// are formatted into the statements; the ids are bound.
void TableOrderMove(const QSqlDatabase& database, const char* table, const char* key, int SourceId, int DestId)
{
    struct Row
    {
        QVariant id;
        QVariant sort;
    };
    std::vector<Row> range;
    {
        QSqlQuery select(database);
        select.prepare(RangeStatement(table, key, DestId));
        select.bindValue(QStringLiteral(":SourceId"), SourceId);
        if (DestId != EndOfList)
            select.bindValue(QStringLiteral(":DestId"), DestId);
        ExecOrThrow(select);
        while (select.next())
            range.push_back({select.value(0), select.value(1)});
    }
    // Both ids unknown, or an unknown source moved to the end: there is nothing to move.
    if (range.empty())
        return;

    // The source sits at one end of the range; walk from it toward the other end.
    const bool forward = range.front().id.toInt() == SourceId;
    if (!forward)
        std::reverse(range.begin(), range.end());

    QVariantList ids;
    QVariantList sorts;
    QVariant carried = range.front().sort;
    for (auto row = range.begin() + 1; row != range.end(); ++row) {
        ids << row->id;
        sorts << carried;
        carried = row->sort;
    }
    ids << SourceId;
    sorts << carried;

    QSqlQuery update(database);
    update.prepare(QString::asprintf("UPDATE %s SET Sort = :Sort WHERE %s = :%s", table, key, key));
    update.bindValue(QStringLiteral(":Sort"), sorts);
    update.bindValue(QLatin1Char(':') + QLatin1String(key), ids);
    ExecBatchOrThrow(update);
}

} // namespace

bool TDataBase::PatternEditCloseQuery()
{
    bool answer = true;
    // An editor that saves or drops its changes closes and leaves the registry while it is asked,
    // so walk a copy and skip any editor that has gone meanwhile.
    const std::vector<IPatternEditor*> editors = OpenEditors.All();
    for (IPatternEditor* editor : editors) {
        if (!OpenEditors.Contains(editor) || !editor->IsModified())
            continue;
        editor->RestoreIfMinimized();
        answer = editor->CloseQuery();
        if (!answer)
            break;
    }
    return answer;
}

bool TDataBase::PatternDelete(int rId)
{
    bool deleted = false;
    if (IPatternEditor* editor = OpenEditors.ForPattern(rId)) {
        editor->RestoreIfMinimized();
        ShowInformation(QStringLiteral("編集中のため削除できません。"));
    } else {
        // Parts first: their foreign key forbids removing a pattern that still has parts.
        QSqlQuery parts(Connection());
        parts.prepare(DeletePatternParts);
        parts.bindValue(QStringLiteral(":rId"), rId);
        ExecOrThrow(parts);
        QSqlQuery pattern(Connection());
        pattern.prepare(DeletePattern);
        pattern.bindValue(QStringLiteral(":rId"), rId);
        ExecOrThrow(pattern);
        deleted = pattern.numRowsAffected() > 0;
    }
    Modified = Modified || deleted;
    RefreshTarvolinDB();
    return deleted;
}

int TDataBase::PatternDuplicate(int rId)
{
    int newId = -1;
    QSqlQuery pattern(Connection());
    pattern.prepare(DuplicatePattern);
    pattern.bindValue(QStringLiteral(":rId"), rId);
    ExecOrThrow(pattern);
    // Without a copy, last_insert_rowid() would name whatever row was inserted before.
    if (pattern.numRowsAffected() > 0) {
        QSqlQuery lastId(Connection());
        ExecOrThrow(lastId, LastInsertId);
        lastId.next();
        newId = lastId.value(0).toInt();

        // Copied links point to the same variables: the copy shares the source's counters.
        QSqlQuery parts(Connection());
        parts.prepare(DuplicateParts);
        parts.bindValue(QStringLiteral(":DestId"), newId);
        parts.bindValue(QStringLiteral(":SourceId"), rId);
        ExecOrThrow(parts);
        QSqlQuery extension(Connection());
        extension.prepare(DuplicateExtension);
        extension.bindValue(QStringLiteral(":DestId"), newId);
        extension.bindValue(QStringLiteral(":SourceId"), rId);
        ExecOrThrow(extension);
    }
    Modified = true;
    return newId;
}

bool TDataBase::VariableUses(int vId)
{
    QSqlQuery query(Connection());
    query.prepare(SelectVariableUses);
    query.bindValue(QStringLiteral(":vId"), vId);
    ExecOrThrow(query);
    return query.next();
}

QStringList TDataBase::VariableUsers(int vId)
{
    QSqlQuery query(Connection());
    query.prepare(SelectVariableUsers);
    query.bindValue(QStringLiteral(":vId"), vId);
    ExecOrThrow(query);
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

bool TDataBase::VariableDelete(int vId)
{
    if (VariableUses(vId))
        return false;
    QSqlQuery query(Connection());
    query.prepare(DeleteVariable);
    query.bindValue(QStringLiteral(":vId"), vId);
    ExecOrThrow(query);
    const bool deleted = query.numRowsAffected() > 0;
    Modified = Modified || deleted;
    return deleted;
}

void TDataBase::RenamesOrderMove(int SourceId, int DestId)
{
    TableOrderMove(Connection(), "RenamesTable", "rId", SourceId, DestId);
    Modified = true;
    RefreshTarvolinDB();
}

void TDataBase::VariableOrderMove(int SourceId, int DestId)
{
    TableOrderMove(Connection(), "VariablesTable", "vId", SourceId, DestId);
    Modified = true;
    RefreshTarvolinDB();
}
