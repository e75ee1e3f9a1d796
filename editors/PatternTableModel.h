#pragma once

#include "PatternTable.h"

#include <QAbstractListModel>

// The part list's model: one item per row of the working table. Every change of the table
// goes through here, so the list hears of inserts, moves and removals as they happen.
class TPatternTableModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TPatternTableModel(QObject* parent = nullptr);

    const TPatternTable& Table() const { return FTable; }
    const TPatternRow& Row(int index) const { return FTable.Row(index); }
    int CurrentRow() const { return FTable.CurrentRow(); }
    void SetCurrentRow(int index);

    // Replaces the whole table (loading a pattern).
    void SetTable(TPatternTable table);
    // The table operations of TPatternTable; each returns the index of the row now current.
    int InsertRow(int index, TPatternRow row);
    void DeleteRow(int index);
    int MoveRow(int FromIndex, int ToIndex);
    void SetRow(int index, TPatternRow row);

    int rowCount(const QModelIndex& parent = {}) const override;
    // The display text is the template name; the delegate draws the rest from Row().
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The table's current row may have moved: after every insert, move, delete and load, and
    // when SetCurrentRow changed it. row is -1 only for an empty table.
    void CurrentRowChanged(int row);

private:
    TPatternTable FTable;
};
