#pragma once

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <vector>

// A standing list query: a model the windows show, with a current row that follows the
// selection. Opening reads every row at once, so the statement is finished and locks nothing.
class TListQuery : public QAbstractTableModel
{
    Q_OBJECT

public:
    TListQuery(QString sql, QSqlDatabase database, QObject* parent = nullptr);

    void Open();
    void Close();
    bool IsOpen() const { return m_open; }

    // -1 when the list is empty or closed; a reopen moves it to the first row.
    int CurrentRow() const { return m_currentRow; }
    void SetCurrentRow(int row);

    // The named column of the current row, or of a given row; a null QVariant when there is none.
    QVariant FieldValue(const QString& column) const;
    QVariant FieldValue(int row, const QString& column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void CurrentRowChanged(int row);

private:
    const QString m_sql;
    QSqlDatabase m_database;
    QSqlRecord m_columns;
    std::vector<QSqlRecord> m_rows;
    bool m_open = false;
    int m_currentRow = -1;
};
