#include "PlanProgressBox.h"

#include "BatchProgressDialog.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

int ShownAfter = TPlanProgressBox::ShownAfterMs;

} // namespace

TPlanProgressBox::TPlanProgressBox(QWidget* window)
    : FWindow(window)
{
    FClock.start();
}

TPlanProgressBox::~TPlanProgressBox() = default;

void TPlanProgressBox::SetShownAfterForTesting(int milliseconds)
{
    ShownAfter = milliseconds < 0 ? ShownAfterMs : milliseconds;
}

TPlanProgress TPlanProgressBox::Stage(const QString& text)
{
    // The clock is read per item: a few nanoseconds, against the work of composing a name.
    return [this, text](int done, int total) {
        if (!FDialog) {
            if (FClock.elapsed() < ShownAfter)
                return true;
            FDialog = std::make_unique<TBatchProgressDialog>(FWindow, total);
        }
        // Shown a hundred times a plan, as a batch's progress is.
        const int step = std::max(1, total / 100);
        if (done % step == 0) {
            if (!FDialog->isVisible())
                FDialog->show();
            FDialog->setLabelText(text.arg(done).arg(total));
            FDialog->setValue(done);
            // The box takes the pending clicks here, Cancel among them, also on its first showing,
            // where the progress dialog itself lets none through.
            QCoreApplication::processEvents();
        }
        return !FDialog->wasCanceled();
    };
}

QString ReadingDatesProgressText()
{
    return QStringLiteral("日時を読み込んでいます。（%1 / %2 件）");
}

QString ComposingNamesProgressText()
{
    return QStringLiteral("変更後の名前を用意しています。（%1 / %2 件）");
}
