#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// One part of a pattern as the pattern editor works on it: the template it comes from, its
// link, and its effective type and value (the variable's while it is linked).
struct TPatternRow
{
    qint64 tId = 0;
    qint64 vId = 0; // 0: not linked
    qint64 Type = 0;
    QString TypeName;
    QString Format;
    QString tName;
    QString vName;
    QString Data;

    bool IsLinked() const { return vId != 0; }
};

// The pattern editor's private copy of one pattern's parts, in composition order, with the
// row the editor works on (the current row). Nothing here touches the database.
class TPatternTable
{
public:
    // The working table of a new pattern: no rows.
    static TPatternTable PatternInitial() { return {}; }

    int RowCount() const { return static_cast<int>(FRows.size()); }
    bool IsEmpty() const { return FRows.empty(); }
    const TPatternRow& Row(int index) const { return FRows.at(static_cast<size_t>(index)); }
    TPatternRow& Row(int index) { return FRows.at(static_cast<size_t>(index)); }

    // -1 only while the table is empty.
    int CurrentRow() const { return FCurrentRow; }
    // Out-of-range rows are ignored: a table with rows always has a current row.
    void SetCurrentRow(int index);

    // The new row takes position index (the end for index -1 or past the last row) and
    // becomes current; returns its index.
    int Insert(int index, TPatternRow row);
    // Removes a row; the row after it, or the new last row, becomes current.
    void Delete(int index);

private:
    friend int RecordMove(TPatternTable& Table, int FromIndex, int ToIndex);

    std::vector<TPatternRow> FRows;
    int FCurrentRow = -1;
};

// Moves row FromIndex so that it ends at index ToIndex, or last for -1 or an index at or past
// the last row. The moved row becomes current; returns its new index.
int RecordMove(TPatternTable& Table, int FromIndex, int ToIndex);
