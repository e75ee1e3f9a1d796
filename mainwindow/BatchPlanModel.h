#pragma once

#include "BatchRename.h"

#include <QAbstractTableModel>

// The planned renames of a drop of several items, one row each in plan order: the mark of a
// name that was given a number, the current name, the new name and the folder.
class TBatchPlanModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        MarkColumn,
        NameColumn,
        NewNameColumn,
        FolderColumn,
        ColumnCount
    };

    explicit TBatchPlanModel(TBatchPlan plan, QObject* parent = nullptr);
    // The rows of another plan of the batch (another order).
    void SetPlan(TBatchPlan plan);
    // The plan the rows show: the model holds the one copy of a batch of 100,000 items.
    const TBatchPlan& Plan() const { return FPlan; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Whether some row was given a number, so that the note on numbering belongs under the table.
    bool AnyNumbered() const;

private:
    TBatchPlan FPlan;
};
