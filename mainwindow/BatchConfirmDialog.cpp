#include "BatchConfirmDialog.h"

#include "BatchPlanModel.h"
#include "BatchTexts.h"
#include "BusyCursor.h"
#include "MessageBox.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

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

// The columns the dialog fits into the table's width; the mark column keeps its own.
constexpr int FittedColumns[]
    = {TBatchPlanModel::NameColumn, TBatchPlanModel::NewNameColumn, TBatchPlanModel::FolderColumn};

// The size the dialog opens at, before it grows for the names.
constexpr int FirstWidth = 640;
constexpr int FirstHeight = 420;

} // namespace

std::vector<int> FitColumnWidths(const std::vector<int>& wanted, int available)
{
    // Narrowest first: each column takes what it wants, at most an equal share of what is left.
    std::vector<size_t> order(wanted.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&wanted](size_t a, size_t b) { return wanted[a] < wanted[b]; });
    std::vector<int> widths(wanted.size());
    int left = std::max(available, 0);
    size_t remaining = wanted.size();
    for (const size_t column : order) {
        widths[column] = std::min(wanted[column], left / static_cast<int>(remaining));
        left -= widths[column];
        --remaining;
    }
    return widths;
}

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
    int wantedWidth = 0;
    for (const int column : FittedColumns) {
        FTable->resizeColumnToContents(column);
        FWantedWidths.push_back(FTable->columnWidth(column));
        wantedWidth += FWantedWidths.back();
    }
    // The columns share the table's width whenever it changes (the user may resize the dialog).
    FTable->viewport()->installEventFilter(this);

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

    // Wide enough for every column at full width, as far as the screen allows; beyond that the
    // names are elided in the middle and their tooltips hold them whole.
    const QMargins margins = layout->contentsMargins();
    const int chrome = margins.left() + margins.right() + 2 * FTable->frameWidth()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FTable);
    const QScreen* screen = window ? window->screen() : this->screen();
    const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : FirstWidth;
    const int wanted = header->sectionSizeHint(TBatchPlanModel::MarkColumn) + wantedWidth + chrome;
    resize(std::max(FirstWidth, std::min(wanted, widest)), FirstHeight);
}

bool TBatchConfirmDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FTable->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    return QDialog::eventFilter(watched, event);
}

void TBatchConfirmDialog::FitColumns()
{
    const int available
        = FTable->viewport()->width() - FTable->horizontalHeader()->sectionSize(TBatchPlanModel::MarkColumn);
    const std::vector<int> widths = FitColumnWidths(FWantedWidths, available);
    for (size_t index = 0; index < widths.size(); ++index)
        FTable->setColumnWidth(FittedColumns[index], widths[index]);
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
