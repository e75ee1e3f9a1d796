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
