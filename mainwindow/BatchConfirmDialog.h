#pragma once

#include "BatchPlanModel.h"
#include "BatchRename.h"
#include "ItemOrder.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

// Plans the batch again in another order; throws PlanCancelled when the user stops it.
using TReplan = std::function<TBatchPlan(TItemOrder order)>;

// The one confirmation before a drop of several items is renamed: the count and the pattern,
// the order in which the items take counters, a table of every current name and the name it
// will get, and the note on numbering when a row was given a number. Another order plans the
// batch again and the table shows its names. OK is the default; Esc and the close button
// cancel. It stands centred over its window, as the message boxes do, and opens wide enough
// for all four columns of the table.
class TBatchConfirmDialog : public QDialog
{
    Q_OBJECT

public:
    // Without replan the order is not offered. dates: where a date order's column reads its
    // dates (none: no such column). remembered: the order is the one chosen in the last table,
    // which the dialog says beside it.
    TBatchConfirmDialog(QWidget* window, TBatchPlan plan, TItemOrder order = TItemOrder::Name, TReplan replan = {},
                        TOrderDates dates = {}, bool remembered = false);

    // The plan the table shows, for the order chosen.
    const TBatchPlan& Plan() const;
    TItemOrder Order() const { return FOrder; }
    // The orders offered, in the order of the list: the file manager's, date taken, modified.
    static const std::vector<TItemOrder>& Orders();
    static QString OrderCaption(TItemOrder order);

    QLabel* TextLabel() const { return FText; }
    // Null when the order is not offered.
    QComboBox* OrderBox() const { return FOrderBox; }
    // Why the order is the one shown: kept from the last table, or the first one; hidden once
    // the user chose in this table. Null when the order is not offered.
    QLabel* OrderReasonLabel() const { return FOrderReason; }
    QTableView* Table() const { return FTable; }
    // Null when no row was given a number.
    QLabel* NoteLabel() const { return FNumbered ? FNote : nullptr; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The name, new-name and folder columns share the table's width as FitColumnWidths says.
    void FitColumns();
    void MeasureColumns();
    void ShowPlan(TBatchPlan plan);
    // The date column shows while the order is by a date.
    void ShowDateColumn();
    // The order list chose another order: the plan follows, or, when stopped, the list goes back.
    void OrderChosen(int index);

    QWidget* FWindow;
    TItemOrder FOrder;
    TReplan FReplan;
    TOrderDates FDates;
    // The widths the name, new-name and folder columns need for their texts.
    std::vector<int> FWantedWidths;
    TBatchPlanModel* FModel;
    QLabel* FText;
    QComboBox* FOrderBox = nullptr;
    QLabel* FOrderReason = nullptr;
    QTableView* FTable;
    QLabel* FNote;
    bool FNumbered = false;
    QPushButton* FOk;
    QPushButton* FCancel;
};

// The widths of columns that want `wanted` pixels within `available`: all they want when that
// fits; otherwise the narrow ones keep theirs and the wide ones share the rest equally.
std::vector<int> FitColumnWidths(const std::vector<int>& wanted, int available);

// Shows the confirmation modally over window, the plan made in order (offering the other
// orders when replan is given); the plan confirmed with OK, in the order chosen last, or none.
std::optional<TBatchPlan> ConfirmBatch(QWidget* window, TBatchPlan plan, TItemOrder order = TItemOrder::Name,
                                       const TReplan& replan = {}, const TOrderDates& dates = {},
                                       bool remembered = false);

// Test seam: while answers are queued, ConfirmBatch builds the dialog without showing it,
// records what it holds and returns the next answer.
struct TShownBatchConfirm
{
    QWidget* Window = nullptr;
    QString Caption;
    QString Text;
    // The order shown in the list and why it is that one; empty when the order is not offered.
    QString Order;
    QString OrderReason;
    QStringList Headers;
    // The cells of each row as shown, column by column (the date column apart, below).
    QList<QStringList> Rows;
    // The date column's header and its cells, row by row; empty when the table has none.
    QString DateHeader;
    QStringList Dates;
    // Empty when the dialog carries no note.
    QString Note;
    QStringList ButtonCaptions;
    QString DefaultButton;
};

namespace BatchConfirmSeam {
// whileShown runs before the answer, as if something happened while the user read the table.
void PushAnswer(bool ok, std::function<void()> whileShown = {});
// The user works the dialog first (chooses an order...): recorded as it then stands.
void PushAnswerAfter(bool ok, std::function<void(TBatchConfirmDialog& dialog)> work);
// Everything answered through the seam since the last Clear, oldest first.
const QList<TShownBatchConfirm>& Shown();
// Drops queued answers and the record.
void Clear();
} // namespace BatchConfirmSeam
