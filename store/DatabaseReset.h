#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <optional>
#include <vector>

// Brings the store's database to the state DatabaseInitializeStatements() gives. Every load
// starts with this, and rebuilding the schema was most of a small load's cost: SQLite reads
// its whole schema again after every change to it. So the schema is built once and, while
// nothing changes it, later resets only empty the tables, restart the id counters and write
// the catalogues anew, through statements parsed once per build.
class TDatabaseReset
{
public:
    // Throws DatabaseError, with the transaction rolled back, when a statement fails.
    void Run(const QSqlDatabase& database);
    // Drops the prepared statements; the connection cannot be removed while they exist.
    void Release();

private:
    void Build(const QSqlDatabase& database);
    int SchemaVersion();

    // SQLite's schema version right after this object last built the schema.
    std::optional<int> m_builtSchemaVersion;
    QSqlQuery m_schemaVersion;
    std::vector<QSqlQuery> m_resetStatements;
};
