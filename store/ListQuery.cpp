#include "ListQuery.h"

#include "SqlExec.h"

#include <QSqlQuery>

TListQuery::TListQuery(QString sql, QSqlDatabase database, QObject* parent)
    : QAbstractTableModel(parent)
    , m_sql(std::move(sql))
    , m_database(std::move(database))
{ }

void TListQuery::Open()
{
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    ExecOrThrow(query, m_sql);
    std::vector<QSqlRecord> rows;
    while (query.next())
        rows.push_back(query.record());

    beginResetModel();
    m_columns = query.record();
    m_rows = std::move(rows);
    m_open = true;
    endResetModel();
    SetCurrentRow(m_rows.empty() ? -1 : 0);
}

void TListQuery::Close()
{
    beginResetModel();
    m_rows.clear();
    m_open = false;
    endResetModel();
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
    return m_rows[row].value(column);
}

int TListQuery::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TListQuery::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns.count();
}

QVariant TListQuery::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows[index.row()].value(index.column());
}

QVariant TListQuery::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.count())
        return {};
    return m_columns.fieldName(section);
}
