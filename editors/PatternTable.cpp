#include "PatternTable.h"

void TPatternTable::SetCurrentRow(int index)
{
    if (index >= 0 && index < RowCount())
        FCurrentRow = index;
}

int TPatternTable::Insert(int index, TPatternRow row)
{
    if (index < 0 || index > RowCount())
        index = RowCount();
    FRows.insert(FRows.begin() + index, std::move(row));
    FCurrentRow = index;
    return index;
}

void TPatternTable::Delete(int index)
{
    if (index < 0 || index >= RowCount())
        return;
    FRows.erase(FRows.begin() + index);
    FCurrentRow = qMin(index, RowCount() - 1);
}

int RecordMove(TPatternTable& Table, int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || FromIndex >= Table.RowCount())
        return Table.CurrentRow();
    TPatternRow moved = std::move(Table.FRows[static_cast<size_t>(FromIndex)]);
    Table.FRows.erase(Table.FRows.begin() + FromIndex);
    // Counted among the rows left after the removal: past them, or -1, means the end.
    return Table.Insert(ToIndex, std::move(moved));
}
