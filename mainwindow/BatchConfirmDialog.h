#pragma once

#include "BatchRename.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;
class TBatchPlanModel;

// The one confirmation before a drop of several items is renamed: the count and the pattern,
// a table of every current name and the name it will get, and the note on numbering when a
// row was given a number. OK is the default; Esc and the close button cancel. It stands
// centred over its window, as the message boxes do, and opens wide enough for all four
// columns of the table.
class TBatchConfirmDialog : public QDialog
{
    Q_OBJECT

public:
    TBatchConfirmDialog(QWidget* window, const TBatchPlan& plan);

    QLabel* TextLabel() const { return FText; }
    QTableView* Table() const { return FTable; }
    // Null when no row was given a number.
    QLabel* NoteLabel() const { return FNote; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The name, new-name and folder columns share the table's width as FitColumnWidths says.
    void FitColumns();

    QWidget* FWindow;
    // The widths the name, new-name and folder columns need for their texts.
    std::vector<int> FWantedWidths;
    TBatchPlanModel* FModel;
    QLabel* FText;
    QTableView* FTable;
    QLabel* FNote = nullptr;
    QPushButton* FOk;
    QPushButton* FCancel;
};

// The widths of columns that want `wanted` pixels within `available`: all they want when that
// fits; otherwise the narrow ones keep theirs and the wide ones share the rest equally.
std::vector<int> FitColumnWidths(const std::vector<int>& wanted, int available);

// Shows the confirmation modally over window and returns true for OK.
bool ConfirmBatch(QWidget* window, const TBatchPlan& plan);

// Test seam: while answers are queued, ConfirmBatch builds the dialog without showing it,
// records what it holds and returns the next answer.
struct TShownBatchConfirm
{
    QWidget* Window = nullptr;
    QString Caption;
    QString Text;
    QStringList Headers;
    // The cells of each row as shown, column by column.
    QList<QStringList> Rows;
    // Empty when the dialog carries no note.
    QString Note;
    QStringList ButtonCaptions;
    QString DefaultButton;
};

namespace BatchConfirmSeam {
// whileShown runs before the answer, as if something happened while the user read the table.
void PushAnswer(bool ok, std::function<void()> whileShown = {});
// Everything answered through the seam since the last Clear, oldest first.
const QList<TShownBatchConfirm>& Shown();
// Drops queued answers and the record.
void Clear();
} // namespace BatchConfirmSeam
