#include "DatabaseReset.h"

#include "DatabaseScript.h"
#include "SqlExec.h"
#include "StoreErrors.h"

#include <QSqlError>

namespace {

QSqlQuery Prepared(const QSqlDatabase& database, const QString& statement)
{
    QSqlQuery query(database);
    if (!query.prepare(statement))
        throw DatabaseError(query.lastError().text());
    return query;
}

} // namespace

void TDatabaseReset::Run(const QSqlDatabase& database)
{
    if (!m_builtSchemaVersion || *m_builtSchemaVersion != SchemaVersion()) {
        Build(database);
        return;
    }
    RunAsOneTransaction(database, [this] {
        for (QSqlQuery& query : m_resetStatements)
            ExecOrThrow(query);
    });
}

void TDatabaseReset::Release()
{
    m_builtSchemaVersion.reset();
    m_schemaVersion = QSqlQuery();
    m_resetStatements.clear();
}

void TDatabaseReset::Build(const QSqlDatabase& database)
{
    // Rebuilding makes the prepared statements stale.
    Release();
    RunAsOneTransaction(database, [&database] {
        QSqlQuery query(database);
        for (const QString& statement : DatabaseInitializeStatements())
            ExecOrThrow(query, statement);
    });
    m_schemaVersion = Prepared(database, QStringLiteral("PRAGMA schema_version;"));
    for (const QString& statement : DatabaseResetStatements())
        m_resetStatements.push_back(Prepared(database, statement));
    m_builtSchemaVersion = SchemaVersion();
}

// SQLite counts every change to the schema, whoever makes it.
int TDatabaseReset::SchemaVersion()
{
    ExecOrThrow(m_schemaVersion);
    if (!m_schemaVersion.next())
        throw DatabaseError(QStringLiteral("The schema version cannot be read"));
    const int version = m_schemaVersion.value(0).toInt();
    // An unfinished statement would keep the schema from being rebuilt.
    m_schemaVersion.finish();
    return version;
}
