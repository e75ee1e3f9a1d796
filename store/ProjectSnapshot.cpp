#include "ProjectSnapshot.h"

#include "SqlExec.h"
#include "StoreErrors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

struct TTable
{
    QString Name;
    QStringList Columns;
    // The rows in the order they were inserted, so rows of equal Sort keep theirs.
    QString Order;
};

const TTable Variables {QStringLiteral("VariablesTable"),
                        {QStringLiteral("vId"), QStringLiteral("Sort"), QStringLiteral("Name"), QStringLiteral("Type"),
                         QStringLiteral("Data")},
                        QStringLiteral("rowid")};
const TTable Renames {QStringLiteral("RenamesTable"),
                      {QStringLiteral("rId"), QStringLiteral("Sort"), QStringLiteral("Name")},
                      QStringLiteral("rowid")};
const TTable Parts {QStringLiteral("PatternsTable"),
                    {QStringLiteral("rId"), QStringLiteral("Sort"), QStringLiteral("tId"), QStringLiteral("Data"),
                     QStringLiteral("vId")},
                    QStringLiteral("rowid")};
// Only the counters of the user's tables: the catalogues are fixed.
const QString CountedTables = QStringLiteral("('VariablesTable', 'RenamesTable')");
const TTable Sequences {
    QStringLiteral("sqlite_sequence"), {QStringLiteral("name"), QStringLiteral("seq")}, QStringLiteral("name")};

std::vector<QVariantList> Read(const QSqlDatabase& database, const TTable& table, const QString& where = {})
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    ExecOrThrow(query,
                QStringLiteral("SELECT %1 FROM %2 %3 ORDER BY %4")
                    .arg(table.Columns.join(QStringLiteral(", ")), table.Name, where, table.Order));
    std::vector<QVariantList> columns(size_t(table.Columns.size()));
    while (query.next()) {
        for (size_t c = 0; c < columns.size(); ++c)
            columns[c] << query.value(int(c));
    }
    return columns;
}

void Insert(const QSqlDatabase& database, const TTable& table, const std::vector<QVariantList>& columns)
{
    if (columns.empty() || columns.front().isEmpty())
        return;
    QStringList parameters;
    for (const QString& column : table.Columns)
        parameters << u':' + column;
    QSqlQuery query(database);
    if (!query.prepare(
            QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                .arg(table.Name, table.Columns.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", ")))))
        throw DatabaseError(query.lastError().text());
    for (size_t c = 0; c < columns.size(); ++c)
        query.bindValue(parameters[qsizetype(c)], columns[c]);
    ExecBatchOrThrow(query);
}

// NULL and the empty text are not the same value here.
bool SameValues(const std::vector<QVariantList>& a, const std::vector<QVariantList>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t c = 0; c < a.size(); ++c) {
        if (a[c].size() != b[c].size())
            return false;
        for (qsizetype r = 0; r < a[c].size(); ++r) {
            if (a[c][r].isNull() != b[c][r].isNull() || a[c][r] != b[c][r])
                return false;
        }
    }
    return true;
}

} // namespace

TProjectSnapshot TProjectSnapshot::Take(const QSqlDatabase& database)
{
    TProjectSnapshot snapshot;
    snapshot.m_variables = Read(database, Variables);
    snapshot.m_renames = Read(database, Renames);
    snapshot.m_parts = Read(database, Parts);
    snapshot.m_sequences = Read(database, Sequences, QStringLiteral("WHERE name IN ") + CountedTables);
    return snapshot;
}

void TProjectSnapshot::Restore(const QSqlDatabase& database) const
{
    RunAsOneTransaction(database, [&] {
        QSqlQuery query(database);
        // Children before parents, so the foreign-key checks pass; parents first on the way in.
        ExecOrThrow(query, QStringLiteral("DELETE FROM PatternsTable"));
        ExecOrThrow(query, QStringLiteral("DELETE FROM RenamesTable"));
        ExecOrThrow(query, QStringLiteral("DELETE FROM VariablesTable"));
        Insert(database, Variables, m_variables);
        Insert(database, Renames, m_renames);
        Insert(database, Parts, m_parts);
        ExecOrThrow(query, QStringLiteral("DELETE FROM sqlite_sequence WHERE name IN ") + CountedTables);
        Insert(database, Sequences, m_sequences);
    });
}

bool TProjectSnapshot::SamePatternsAs(const TProjectSnapshot& other) const
{
    return SameValues(m_renames, other.m_renames) && SameValues(m_parts, other.m_parts);
}

bool TProjectSnapshot::operator==(const TProjectSnapshot& other) const
{
    return SamePatternsAs(other) && SameValues(m_variables, other.m_variables)
        && SameValues(m_sequences, other.m_sequences);
}

qint64 TProjectSnapshot::ChangeCount(const QSqlDatabase& database)
{
    QSqlQuery query(database);
    ExecOrThrow(query, QStringLiteral("SELECT total_changes()"));
    return query.next() ? query.value(0).toLongLong() : 0;
}

std::set<int> TProjectSnapshot::Ids(const TColumns& table)
{
    std::set<int> ids;
    if (!table.empty()) {
        for (const QVariant& id : table.front())
            ids.insert(id.toInt());
    }
    return ids;
}
