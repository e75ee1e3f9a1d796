#include "PatternTableModel.h"

TPatternTableModel::TPatternTableModel(QObject* parent)
    : QAbstractListModel(parent)
{ }

void TPatternTableModel::SetCurrentRow(int index)
{
    const int before = FTable.CurrentRow();
    FTable.SetCurrentRow(index);
    if (FTable.CurrentRow() != before)
        Q_EMIT CurrentRowChanged(FTable.CurrentRow());
}

void TPatternTableModel::SetTable(TPatternTable table)
{
    beginResetModel();
    FTable = std::move(table);
    endResetModel();
    Q_EMIT CurrentRowChanged(FTable.CurrentRow());
}

int TPatternTableModel::InsertRow(int index, TPatternRow row)
{
    const int at = index < 0 || index > FTable.RowCount() ? FTable.RowCount() : index;
    beginInsertRows({}, at, at);
    FTable.Insert(at, std::move(row));
    endInsertRows();
    Q_EMIT CurrentRowChanged(at);
    return at;
}

void TPatternTableModel::DeleteRow(int index)
{
    if (index < 0 || index >= FTable.RowCount())
        return;
    beginRemoveRows({}, index, index);
    FTable.Delete(index);
    endRemoveRows();
    Q_EMIT CurrentRowChanged(FTable.CurrentRow());
}

int TPatternTableModel::MoveRow(int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || FromIndex >= FTable.RowCount())
        return FTable.CurrentRow();
    // Where RecordMove puts the row: among the rows left after taking it out.
    const int left = FTable.RowCount() - 1;
    const int to = ToIndex >= 0 && ToIndex < left ? ToIndex : left;
    if (to == FromIndex) {
        SetCurrentRow(to);
        return to;
    }
    beginMoveRows({}, FromIndex, FromIndex, {}, to > FromIndex ? to + 1 : to);
    RecordMove(FTable, FromIndex, ToIndex);
    endMoveRows();
    Q_EMIT CurrentRowChanged(to);
    return to;
}

void TPatternTableModel::SetRow(int index, TPatternRow row)
{
    if (index < 0 || index >= FTable.RowCount())
        return;
    FTable.Row(index) = std::move(row);
    const QModelIndex changed = this->index(index);
    Q_EMIT dataChanged(changed, changed);
}

int TPatternTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FTable.RowCount();
}

QVariant TPatternTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    return FTable.Row(index.row()).tName;
}
