#pragma once

#include "BatchRename.h"

#include <QProgressDialog>

// How far a long batch has come, over the window that started it. Cancel (the button, Esc or
// the close button) stops the batch before its next item: the items done stay done.
class TBatchProgressDialog : public QProgressDialog
{
    Q_OBJECT

public:
    // Batches of more items than this show their progress; shorter ones end too soon to follow.
    static constexpr int ShownAbove = 200;

    TBatchProgressDialog(QWidget* window, int total);

    // The call-out for RunBatch: shows item done of total and answers false once cancelled.
    TBatchProgress Callback();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* FWindow;
};
