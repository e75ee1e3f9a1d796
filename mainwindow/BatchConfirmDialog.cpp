#include "BatchConfirmDialog.h"

#include "BatchPlanModel.h"
#include "BatchTexts.h"
#include "BusyCursor.h"
#include "ErrorReport.h"
#include "MessageBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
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
    std::function<void(TBatchConfirmDialog&)> Work;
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
    if (dialog.OrderBox()) {
        shown.Order = dialog.OrderBox()->currentText();
        shown.OrderReason = dialog.OrderReasonLabel()->isHidden() ? QString() : dialog.OrderReasonLabel()->text();
    }
    const QAbstractItemModel* model = dialog.Table()->model();
    constexpr int Date = TBatchPlanModel::DateColumn;
    const bool dates = !dialog.Table()->isColumnHidden(Date);
    for (int column = 0; column < Date; ++column)
        shown.Headers << model->headerData(column, Qt::Horizontal).toString();
    if (dates)
        shown.DateHeader = model->headerData(Date, Qt::Horizontal).toString();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < Date; ++column)
            cells << model->index(row, column).data().toString();
        shown.Rows << cells;
        if (dates)
            shown.Dates << model->index(row, Date).data().toString();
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

const std::vector<TItemOrder>& TBatchConfirmDialog::Orders()
{
    static const std::vector<TItemOrder> orders {TItemOrder::Name, TItemOrder::Taken, TItemOrder::Modified};
    return orders;
}

QString TBatchConfirmDialog::OrderCaption(TItemOrder order)
{
    switch (order) {
    case TItemOrder::Taken:
        return QStringLiteral("撮影日時順");
    case TItemOrder::Modified:
        return QStringLiteral("更新日時順");
    case TItemOrder::Name:
    case TItemOrder::Given:
        break;
    }
    return QStringLiteral("名前順");
}

TBatchConfirmDialog::TBatchConfirmDialog(QWidget* window, TBatchPlan plan, TItemOrder order, TReplan replan,
                                         TOrderDates dates, bool remembered)
    : QDialog(window)
    , FWindow(window)
    , FOrder(order)
    , FReplan(std::move(replan))
    , FModel(new TBatchPlanModel(std::move(plan), this))
{
    setObjectName(QStringLiteral("BatchConfirmDialog"));
    setWindowTitle(MessageBoxCaption(TMsgDlgType::Confirmation));

    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    FText = new QLabel(GetBatchConfirmText(FModel->Plan()), this);
    FText->setTextFormat(Qt::PlainText);
    auto* heading = new QHBoxLayout;
    heading->addWidget(icon);
    heading->addWidget(FText, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    if (FReplan) {
        FOrderBox = new QComboBox(this);
        FOrderBox->setObjectName(QStringLiteral("BatchOrder"));
        for (const TItemOrder offered : Orders())
            FOrderBox->addItem(OrderCaption(offered), static_cast<int>(offered));
        FOrderBox->setCurrentIndex(std::max(0, FOrderBox->findData(static_cast<int>(order))));
        auto* orderLabel = new QLabel(QStringLiteral("順番："), this);
        orderLabel->setBuddy(FOrderBox);
        FOrderReason = new QLabel(remembered ? QStringLiteral("前回の順番") : QStringLiteral("既定の順番"), this);
        FOrderReason->setObjectName(QStringLiteral("BatchOrderReason"));
        auto* orderRow = new QHBoxLayout;
        orderRow->addWidget(orderLabel);
        orderRow->addWidget(FOrderBox);
        orderRow->addWidget(FOrderReason);
        orderRow->addStretch(1);
        layout->addLayout(orderRow);
        connect(FOrderBox, &QComboBox::currentIndexChanged, this, [this](int index) { OrderChosen(index); });
    }

    FTable = new QTableView(this);
    FTable->setObjectName(QStringLiteral("BatchPlanTable"));
    FTable->setAccessibleName(QStringLiteral("変更後の名前"));
    FTable->setModel(FModel);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the buttons rather than walking its cells: nothing in it is edited.
    FTable->setTabKeyNavigation(false);
    FTable->setWordWrap(false);
    FTable->setTextElideMode(Qt::ElideMiddle);
    FTable->verticalHeader()->hide();
    FTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = FTable->horizontalHeader();
    header->setSectionResizeMode(TBatchPlanModel::MarkColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TBatchPlanModel::DateColumn, QHeaderView::ResizeToContents);
    // The date stands beside the name it belongs to; the folder stays last, taking the rest.
    header->moveSection(TBatchPlanModel::DateColumn, TBatchPlanModel::NewNameColumn);
    header->setStretchLastSection(true);
    FDates = std::move(dates);
    FModel->SetOrder(order, FDates);
    ShowDateColumn();
    // Sized from the first rows only: a drop of thousands must not wait for every name to be measured.
    header->setResizeContentsPrecision(200);
    MeasureColumns();
    // The columns share the table's width whenever it changes (the user may resize the dialog).
    FTable->viewport()->installEventFilter(this);

    layout->addWidget(FTable, 1);
    FNote = new QLabel(BatchNumberedNote(), this);
    FNote->setTextFormat(Qt::PlainText);
    FNote->setWordWrap(true);
    FNumbered = FModel->AnyNumbered();
    FNote->setVisible(FNumbered);
    layout->addWidget(FNote);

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
    int wantedWidth = 0;
    for (const int width : FWantedWidths)
        wantedWidth += width;
    const int dateWidth = FTable->isColumnHidden(TBatchPlanModel::DateColumn)
        ? 0
        : header->sectionSizeHint(TBatchPlanModel::DateColumn);
    const int wanted = header->sectionSizeHint(TBatchPlanModel::MarkColumn) + dateWidth + wantedWidth + chrome;
    resize(std::max(FirstWidth, std::min(wanted, widest)), FirstHeight);
}

const TBatchPlan& TBatchConfirmDialog::Plan() const
{
    return FModel->Plan();
}

void TBatchConfirmDialog::MeasureColumns()
{
    FWantedWidths.clear();
    for (const int column : FittedColumns) {
        FTable->resizeColumnToContents(column);
        FWantedWidths.push_back(FTable->columnWidth(column));
    }
}

void TBatchConfirmDialog::ShowPlan(TBatchPlan plan)
{
    FModel->SetPlan(std::move(plan));
    FText->setText(GetBatchConfirmText(FModel->Plan()));
    FNumbered = FModel->AnyNumbered();
    FNote->setVisible(FNumbered);
    ShowDateColumn();
    // The first rows are other names now.
    MeasureColumns();
    FitColumns();
}

void TBatchConfirmDialog::ShowDateColumn()
{
    FTable->setColumnHidden(TBatchPlanModel::DateColumn, !FModel->ShowsDates());
}

void TBatchConfirmDialog::OrderChosen(int index)
{
    const auto order = static_cast<TItemOrder>(FOrderBox->itemData(index).toInt());
    if (order == FOrder)
        return;
    const auto keepOrder = [this] {
        const QSignalBlocker quiet(FOrderBox);
        FOrderBox->setCurrentIndex(FOrderBox->findData(static_cast<int>(FOrder)));
    };
    // A plan the user stops, or one that fails, leaves the table as it was.
    RunReportingErrors([&] {
        try {
            TBatchPlan plan = FReplan(order);
            FOrder = order;
            FModel->SetOrder(order, FDates);
            ShowPlan(std::move(plan));
            // The order is the user's choice now, in sight in the list.
            FOrderReason->hide();
        } catch (const PlanCancelled&) {
            keepOrder();
        } catch (...) {
            keepOrder();
            throw;
        }
    });
}

bool TBatchConfirmDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FTable->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    return QDialog::eventFilter(watched, event);
}

void TBatchConfirmDialog::FitColumns()
{
    const QHeaderView* header = FTable->horizontalHeader();
    const int dateWidth
        = FTable->isColumnHidden(TBatchPlanModel::DateColumn) ? 0 : header->sectionSize(TBatchPlanModel::DateColumn);
    const int available = FTable->viewport()->width() - header->sectionSize(TBatchPlanModel::MarkColumn) - dateWidth;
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

std::optional<TBatchPlan> ConfirmBatch(QWidget* window, TBatchPlan plan, TItemOrder order, const TReplan& replan,
                                       const TOrderDates& dates, bool remembered)
{
    // The dialog waits for the user, also when it comes in the middle of busy work.
    const TBusyCursorPause userTurn;
    TBatchConfirmDialog dialog(window, std::move(plan), order, replan, dates, remembered);
    TSeamState& seam = Seam();
    bool ok = false;
    if (!seam.Answers.isEmpty()) {
        const TSeamAnswer answer = seam.Answers.takeFirst();
        if (answer.Work)
            answer.Work(dialog);
        seam.Shown << Record(window, dialog);
        if (answer.WhileShown)
            answer.WhileShown();
        ok = answer.Ok;
    } else {
        ok = dialog.exec() == QDialog::Accepted;
    }
    if (!ok)
        return std::nullopt;
    return dialog.Plan();
}

namespace BatchConfirmSeam {

void PushAnswer(bool ok, std::function<void()> whileShown)
{
    Seam().Answers.append({ok, std::move(whileShown), {}});
}

void PushAnswerAfter(bool ok, std::function<void(TBatchConfirmDialog&)> work)
{
    Seam().Answers.append({ok, {}, std::move(work)});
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
