#include "HistoryDialog.h"

#include "BatchProgressDialog.h"
#include "BatchTexts.h"
#include "FocusFrame.h"
#include "JournalQuestions.h"
#include "JournalUndo.h"
#include "MessageBox.h"
#include "PathPieces.h"
#include "ReportingSlot.h"
#include "SystemPath.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

QString KindText(const TJournalBatch& batch)
{
    const QString moved = QStringLiteral("%1 件中 %2 件").arg(batch.Items.size()).arg(batch.MovedCount());
    switch (BatchState(batch)) {
    case TBatchState::Unfinished:
        return QStringLiteral("途中で終了");
    case TBatchState::Interrupted:
        return QStringLiteral("中断（%1を変更済み）").arg(moved);
    case TBatchState::Renamed:
        return QStringLiteral("変更済み");
    case TBatchState::Undone:
        return QStringLiteral("元に戻し済み");
    case TBatchState::UndoOf:
        return QStringLiteral("元に戻す（%1）").arg(batch.Reverses);
    case TBatchState::RedoOf:
        return QStringLiteral("やり直し（%1）").arg(batch.Reverses);
    case TBatchState::UndoInterrupted:
        return QStringLiteral("元に戻す（%1）中断（%2を戻し済み）").arg(batch.Reverses).arg(moved);
    }
    return {};
}

QTreeWidget* MakeList(QWidget* parent, const QString& name, const QStringList& headers)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels(headers);
    list->header()->setStretchLastSection(true);
    return list;
}

} // namespace

THistoryDialog::THistoryDialog(QWidget* window, const TJournal& journal)
    : QDialog(window)
    , FJournal(journal)
    , FWindow(window)
{
    setObjectName(QStringLiteral("HistoryDialog"));
    setWindowTitle(QStringLiteral("履歴"));
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    BatchList = MakeList(splitter, QStringLiteral("BatchList"),
                         {QStringLiteral("番号"), QStringLiteral("日時"), QStringLiteral("パターン"),
                          QStringLiteral("件数"), QStringLiteral("状態"), QStringLiteral("プロジェクト")});
    ItemList = MakeList(splitter, QStringLiteral("ItemList"),
                        {QStringLiteral("元の名前"), QStringLiteral("変更後の名前"), QStringLiteral("フォルダ")});
    layout->addWidget(splitter);
    ShowFocusFrame(BatchList);
    ShowFocusFrame(ItemList);

    auto* buttons = new QDialogButtonBox(this);
    UndoButton = buttons->addButton(QStringLiteral("元に戻す(&U)"), QDialogButtonBox::ActionRole);
    ClearButton = buttons->addButton(QStringLiteral("履歴を消去(&D)"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    close->setAutoDefault(false);
    layout->addWidget(buttons);

    connect(BatchList, &QTreeWidget::currentItemChanged, this, ReportingSlot([this] { ShowItemsOfSelected(); }));
    connect(UndoButton, &QPushButton::clicked, this, ReportingSlot([this] { UndoSelected(); }));
    connect(ClearButton, &QPushButton::clicked, this, ReportingSlot([this] { ClearHistory(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Reload();
}

void THistoryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterOverWindow(this, FWindow);
}

void THistoryDialog::Reload()
{
    FBatches = FJournal.Batches();
    BatchList->clear();
    for (const TJournalBatch& batch : FBatches) {
        auto* row = new QTreeWidgetItem(BatchList);
        row->setText(0, QString::number(batch.Id));
        row->setText(1, batch.Time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
        row->setText(2, batch.Pattern);
        row->setText(3, QString::number(batch.Items.size()));
        row->setText(4, KindText(batch));
        row->setText(5, SystemPath::ForDisplay(batch.Project));
        row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int column = 0; column < 5; ++column)
        BatchList->resizeColumnToContents(column);
    BatchList->setCurrentItem(BatchList->topLevelItem(0));
    ShowItemsOfSelected();
}

const TJournalBatch* THistoryDialog::SelectedBatch() const
{
    const int row = BatchList->indexOfTopLevelItem(BatchList->currentItem());
    return row >= 0 && row < static_cast<int>(FBatches.size()) ? &FBatches[static_cast<size_t>(row)] : nullptr;
}

void THistoryDialog::ShowItemsOfSelected()
{
    ItemList->clear();
    const TJournalBatch* batch = SelectedBatch();
    // An undo is undone by redoing the batch it reversed, which the window's Ctrl+Y does.
    UndoButton->setEnabled(batch && batch->Kind != TJournalKind::Undo && !batch->Undone && batch->MovedCount() > 0);
    ClearButton->setEnabled(!FBatches.empty());
    if (!batch)
        return;
    QList<QTreeWidgetItem*> rows;
    for (const TJournalItem& item : batch->Items) {
        auto* row = new QTreeWidgetItem;
        row->setText(0, SystemPath::ForDisplay(PathPieces::Name(item.OldPath)));
        row->setText(1, item.Moved() ? SystemPath::ForDisplay(PathPieces::Name(item.Where())) : QString());
        row->setText(2, SystemPath::ForDisplay(PathPieces::Folder(item.OldPath)));
        rows << row;
    }
    ItemList->addTopLevelItems(rows);
    ItemList->resizeColumnToContents(0);
    ItemList->resizeColumnToContents(1);
}

void THistoryDialog::UndoSelected()
{
    const TJournalBatch* selected = SelectedBatch();
    if (!selected || !UndoButton->isEnabled())
        return;
    const TJournalBatch batch = *selected;
    if (ShowMessageCentered(this, QStringLiteral("%1 件の名前を元に戻します。").arg(batch.MovedCount()),
                            TMsgDlgType::Confirmation, TMsgDlgBtn::OK | TMsgDlgBtn::Cancel, TMsgDlgBtn::OK)
        != TModalResult::OK)
        return;
    std::unique_ptr<TBatchProgressDialog> progress;
    if (batch.MovedCount() > TBatchProgressDialog::ShownAbove)
        progress = std::make_unique<TBatchProgressDialog>(this, batch.MovedCount());
    const TJournalUndoResult result = UndoJournalBatch(
        &FJournal, batch, progress ? progress->Callback() : TBatchProgress(), JournalRefusedQuestion(this));
    progress.reset();
    Reload();
    if (result.Refused)
        return;
    const QString report = GetStepReportText(TStepOutcome {false, {}, result.Moves, {}});
    if (!report.isEmpty())
        ShowInformation(this, report);
}

void THistoryDialog::ClearHistory()
{
    if (ShowMessageCentered(this,
                            QStringLiteral("名前の変更の履歴をすべて消去します。\n消去した履歴からは元に戻せません。"),
                            TMsgDlgType::Confirmation, TMsgDlgBtn::OK | TMsgDlgBtn::Cancel, TMsgDlgBtn::Cancel)
        != TModalResult::OK)
        return;
    const QString failure = FJournal.Clear();
    Reload();
    if (!failure.isEmpty())
        ShowInformation(this, SystemPath::ForDisplay(failure));
}
