#include "SqlExec.h"

#include "StoreErrors.h"

#include <QSqlError>

namespace {
[[noreturn]] void ThrowFor(const QSqlQuery& query)
{
    const QSqlError error = query.lastError();
    QString message = error.databaseText();
    if (message.isEmpty())
        message = error.text();
    throw DatabaseError(message);
}
} // namespace

void ExecOrThrow(QSqlQuery& query)
{
    if (!query.exec())
        ThrowFor(query);
}

void ExecOrThrow(QSqlQuery& query, const QString& statement)
{
    if (!query.exec(statement))
        ThrowFor(query);
}

void ExecBatchOrThrow(QSqlQuery& query)
{
    if (!query.execBatch())
        ThrowFor(query);
}

// Savepoints nest where BEGIN does not: a load's transaction holds the reset's.
void BeginSavepoint(const QSqlDatabase& database)
{
    QSqlQuery query(database);
    ExecOrThrow(query, QStringLiteral("SAVEPOINT TarvolinWork;"));
}

void ReleaseSavepoint(const QSqlDatabase& database)
{
    QSqlQuery query(database);
    ExecOrThrow(query, QStringLiteral("RELEASE TarvolinWork;"));
}

void RollbackSavepoint(const QSqlDatabase& database)
{
    // Undoes the work and then ends the savepoint itself, which ROLLBACK TO leaves open.
    QSqlQuery query(database);
    query.exec(QStringLiteral("ROLLBACK TO TarvolinWork;"));
    query.exec(QStringLiteral("RELEASE TarvolinWork;"));
}
