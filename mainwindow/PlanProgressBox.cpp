#include "PlanProgressBox.h"

#include "BatchProgressDialog.h"

#include <QCoreApplication>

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
    // The clock is read per item: a few nanoseconds, against the work of composing a name. The
    // box is brought up to date a few times a second, not a hundred times a stage: each update
    // lays the box out and paints it (about a millisecond), so a hundred of them added a tenth
    // of a second or more to each stage long enough to show the box.
    return [this, text, shownAt = qint64(-1)](int done, int total) mutable {
        if (!FDialog) {
            if (FClock.elapsed() < ShownAfter)
                return true;
            FDialog = std::make_unique<TBatchProgressDialog>(FWindow, total);
        }
        const qint64 now = FClock.elapsed();
        if (shownAt < 0 || now - shownAt >= UpdatedEveryMs) {
            shownAt = now;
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
