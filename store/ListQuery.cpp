#include "ListQuery.h"

#include "StoreErrors.h"

#include <QSqlError>
#include <QSqlRecord>

TListQuery::TListQuery(QString sql, QSqlDatabase database, QObject* parent)
    : QSqlQueryModel(parent)
    , m_sql(std::move(sql))
    , m_database(std::move(database))
{ }

void TListQuery::Open()
{
    setQuery(m_sql, m_database);
    if (lastError().isValid())
        throw DatabaseError(lastError().databaseText().isEmpty() ? lastError().text() : lastError().databaseText());
    while (canFetchMore())
        fetchMore();
    m_open = true;
    SetCurrentRow(rowCount() > 0 ? 0 : -1);
}

void TListQuery::Close()
{
    clear();
    m_open = false;
    SetCurrentRow(-1);
}

void TListQuery::SetCurrentRow(int row)
{
    if (row < -1 || row >= rowCount())
        row = -1;
    if (row == m_currentRow)
        return;
    m_currentRow = row;
    Q_EMIT CurrentRowChanged(row);
}

QVariant TListQuery::FieldValue(const QString& column) const
{
    return FieldValue(m_currentRow, column);
}

QVariant TListQuery::FieldValue(int row, const QString& column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return record(row).value(column);
}
