#pragma once

#include "BatchRename.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QWidget;
class TBatchProgressDialog;

// The progress of planning a batch (reading the items' dates for its order, composing the
// names), shown over the window only once the plan has taken longer than a moment: a drop of
// 100,000 items never stands still without a word, and a few items never flash a box. Cancel
// stops the plan: the stage's call-out answers false, and PlanBatch or the order throws
// PlanCancelled before anything has changed.
class TPlanProgressBox
{
public:
    explicit TPlanProgressBox(QWidget* window);
    ~TPlanProgressBox();

    // The call-out for one stage of the plan; text holds %1 (done) and %2 (total).
    TPlanProgress Stage(const QString& text);
    // Whether the box has been shown.
    bool Shown() const { return FDialog != nullptr; }

    // How long a plan runs before the box shows; tests show it at once.
    static constexpr int ShownAfterMs = 500;
    // How often a shown box follows the plan, and a click on Cancel waits at most.
    static constexpr int UpdatedEveryMs = 100;
    static void SetShownAfterForTesting(int milliseconds);

private:
    QWidget* FWindow;
    QElapsedTimer FClock;
    std::unique_ptr<TBatchProgressDialog> FDialog;
};

// The texts of the two stages.
QString ReadingDatesProgressText();
QString ComposingNamesProgressText();
