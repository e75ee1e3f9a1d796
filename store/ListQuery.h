#pragma once

#include <QSqlDatabase>
#include <QSqlQueryModel>

// A standing list query: a model the windows show, with a current row that follows the
// selection. Opening fetches every row, so the statement is finished and locks nothing.
class TListQuery : public QSqlQueryModel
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

    // The named column of the current row; a null QVariant when there is no current row.
    QVariant FieldValue(const QString& column) const;
    QVariant FieldValue(int row, const QString& column) const;

Q_SIGNALS:
    void CurrentRowChanged(int row);

private:
    const QString m_sql;
    QSqlDatabase m_database;
    bool m_open = false;
    int m_currentRow = -1;
};
