#pragma once

#include "BatchRename.h"
#include "ItemOrder.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <functional>

// The date an order put an item by (TItemOrdering::Date).
using TOrderDates = std::function<QDateTime(TItemOrder order, const QString& source)>;

// The planned renames of a drop of several items, one row each in plan order: the mark of a
// name that was given a number, the current name, the new name and the folder; in a date order
// also the date it was put by.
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
        // Empty unless the order is by a date.
        DateColumn,
        ColumnCount
    };

    explicit TBatchPlanModel(TBatchPlan plan, QObject* parent = nullptr);
    // The rows of another plan of the batch (another order).
    void SetPlan(TBatchPlan plan);
    // The order the plan was made in, and where the dates it went by are read.
    void SetOrder(TItemOrder order, TOrderDates dates);
    // Whether the order is by a date, so that the date column has something to show.
    bool ShowsDates() const;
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
    TItemOrder FOrder = TItemOrder::Name;
    TOrderDates FDates;
};
