#include "BatchProgressDialog.h"

#include "MessageBox.h"

#include <algorithm>

TBatchProgressDialog::TBatchProgressDialog(QWidget* window, int total)
    : QProgressDialog(window)
    , FWindow(window)
{
    setObjectName(QStringLiteral("BatchProgressDialog"));
    setWindowTitle(QStringLiteral("名前の変更"));
    setCancelButtonText(MessageButtonCaption(TMsgDlgBtn::Cancel));
    setWindowModality(Qt::WindowModal);
    setRange(0, total);
    setMinimumDuration(0);
    setAutoReset(false);
    setAutoClose(false);
    setMinimumWidth(360);
}

TBatchProgress TBatchProgressDialog::Callback()
{
    return [this](int done, int total) {
        // Shown a hundred times a batch: showing every item of thousands would take longer
        // than renaming them. A click on Cancel waits at most one step.
        const int step = std::max(1, total / 100);
        if (done % step == 0) {
            if (!isVisible())
                show();
            setLabelText(QStringLiteral("名前を変更しています。（%1 / %2 件）").arg(done).arg(total));
            // A modal progress dialog takes the pending clicks here, Cancel among them.
            setValue(done);
        }
        return !wasCanceled();
    };
}

// The handler calls nothing but Qt and the placing formula: there is nothing here to report.
void TBatchProgressDialog::showEvent(QShowEvent* event)
{
    QProgressDialog::showEvent(event);
    CenterOverWindow(this, FWindow);
}
