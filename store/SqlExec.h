#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Runs a query and throws DatabaseError with the engine's message when it fails, so that a
// refused statement never passes for success.
void ExecOrThrow(QSqlQuery& query);
void ExecOrThrow(QSqlQuery& query, const QString& statement);
void ExecBatchOrThrow(QSqlQuery& query);

// Runs work as one transaction of database, nested in any that is open already: everything it
// wrote stays, or, when it throws, nothing does and the failure goes on to the caller.
void BeginSavepoint(const QSqlDatabase& database);
void ReleaseSavepoint(const QSqlDatabase& database);
void RollbackSavepoint(const QSqlDatabase& database);
template<typename Work> void RunAsOneTransaction(const QSqlDatabase& database, const Work& work)
{
    BeginSavepoint(database);
    try {
        work();
    } catch (...) {
        RollbackSavepoint(database);
        throw;
    }
    ReleaseSavepoint(database);
}
