#pragma once

#include <QSqlQuery>
#include <QString>

// Runs a query and throws DatabaseError with the engine's message when it fails, so that a
// refused statement never passes for success.
void ExecOrThrow(QSqlQuery& query);
void ExecOrThrow(QSqlQuery& query, const QString& statement);
void ExecBatchOrThrow(QSqlQuery& query);
