#include "BatchConfirmDialog.h"

#include "BatchPlanModel.h"
#include "BatchTexts.h"
#include "BusyCursor.h"
#include "MessageBox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

struct TSeamAnswer
{
    bool Ok;
    std::function<void()> WhileShown;
};

struct TSeamState
{
    QList<TSeamAnswer> Answers;
    QList<TShownBatchConfirm> Shown;
};

TSeamState& Seam()
{
    static TSeamState state;
    return state;
}

TShownBatchConfirm Record(QWidget* window, const TBatchConfirmDialog& dialog)
{
    TShownBatchConfirm shown;
    shown.Window = window;
    shown.Caption = dialog.windowTitle();
    shown.Text = dialog.TextLabel()->text();
    const QAbstractItemModel* model = dialog.Table()->model();
    for (int column = 0; column < model->columnCount(); ++column)
        shown.Headers << model->headerData(column, Qt::Horizontal).toString();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        shown.Rows << cells;
    }
    if (dialog.NoteLabel())
        shown.Note = dialog.NoteLabel()->text();
    shown.ButtonCaptions << dialog.OkButton()->text() << dialog.CancelButton()->text();
    shown.DefaultButton = dialog.OkButton()->isDefault() ? dialog.OkButton()->text() : dialog.CancelButton()->text();
    return shown;
}

} // namespace

TBatchConfirmDialog::TBatchConfirmDialog(QWidget* window, const TBatchPlan& plan)
    : QDialog(window)
    , FWindow(window)
    , FModel(new TBatchPlanModel(plan, this))
{
    setObjectName(QStringLiteral("BatchConfirmDialog"));
    setWindowTitle(MessageBoxCaption(TMsgDlgType::Confirmation));

    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    FText = new QLabel(GetBatchConfirmText(plan), this);
    FText->setTextFormat(Qt::PlainText);
    auto* heading = new QHBoxLayout;
    heading->addWidget(icon);
    heading->addWidget(FText, 1);

    FTable = new QTableView(this);
    FTable->setObjectName(QStringLiteral("BatchPlanTable"));
    FTable->setAccessibleName(QStringLiteral("変更後の名前"));
    FTable->setModel(FModel);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setWordWrap(false);
    FTable->setTextElideMode(Qt::ElideMiddle);
    FTable->verticalHeader()->hide();
    FTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = FTable->horizontalHeader();
    header->setSectionResizeMode(TBatchPlanModel::MarkColumn, QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    // Sized from the first rows only: a drop of thousands must not wait for every name to be measured.
    header->setResizeContentsPrecision(200);
    FTable->resizeColumnToContents(TBatchPlanModel::NameColumn);
    FTable->resizeColumnToContents(TBatchPlanModel::NewNameColumn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(FTable, 1);
    if (FModel->AnyNumbered()) {
        FNote = new QLabel(BatchNumberedNote(), this);
        FNote->setTextFormat(Qt::PlainText);
        FNote->setWordWrap(true);
        layout->addWidget(FNote);
    }

    auto* buttons = new QDialogButtonBox(this);
    buttons->setCenterButtons(true);
    // One role for both keeps OK before Cancel on every platform layout, as in the message boxes.
    FOk = buttons->addButton(MessageButtonCaption(TMsgDlgBtn::OK), QDialogButtonBox::ActionRole);
    FCancel = buttons->addButton(MessageButtonCaption(TMsgDlgBtn::Cancel), QDialogButtonBox::ActionRole);
    FOk->setDefault(true);
    FOk->setAutoDefault(true);
    FCancel->setAutoDefault(false);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    resize(640, 420);
}

// The handler calls nothing but Qt and the placing formula: there is nothing here to report.
void TBatchConfirmDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FOk->setFocus();
    CenterOverWindow(this, FWindow);
}

bool ConfirmBatch(QWidget* window, const TBatchPlan& plan)
{
    // The dialog waits for the user, also when it comes in the middle of busy work.
    const TBusyCursorPause userTurn;
    TBatchConfirmDialog dialog(window, plan);
    TSeamState& seam = Seam();
    if (!seam.Answers.isEmpty()) {
        seam.Shown << Record(window, dialog);
        const TSeamAnswer answer = seam.Answers.takeFirst();
        if (answer.WhileShown)
            answer.WhileShown();
        return answer.Ok;
    }
    return dialog.exec() == QDialog::Accepted;
}

namespace BatchConfirmSeam {

void PushAnswer(bool ok, std::function<void()> whileShown)
{
    Seam().Answers.append({ok, std::move(whileShown)});
}

const QList<TShownBatchConfirm>& Shown()
{
    return Seam().Shown;
}

void Clear()
{
    Seam().Answers.clear();
    Seam().Shown.clear();
}

} // namespace BatchConfirmSeam
