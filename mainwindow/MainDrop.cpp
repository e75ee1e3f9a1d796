// Items dragged in from the desktop: marking the pattern under the pointer, scrolling the
// list, and the rename or open on release. One of TFormMain's files (with UnitMain.cpp,
// MainListDrag.cpp...): one class split by job, so its files call each other.
#include "BatchConfirmDialog.h"
#include "BatchProgressDialog.h"
#include "BatchRename.h"
#include "BatchTexts.h"
#include "DropRename.h"
#include "DropTarget.h"
#include "DropUndoCommand.h"
#include "ItemList.h"
#include "ItemOrder.h"
#include "Journal.h"
#include "ListDrag.h"
#include "MessageBox.h"
#include "PathPieces.h"
#include "PlanProgressBox.h"
#include "ProjectSteps.h"
#include "SystemPath.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QUndoStack>
#include <memory>
#include <utility>

void TFormMain::SetControlListIndex(const QPoint& pt)
{
    TItemList* list = ControlListPatterns;
    if (list->rect().contains(list->mapFromGlobal(pt))) {
        // Below the last item nothing is marked anew: the item marked last stays marked.
        const int index = ListDrag::ItemIndexAt(list, list->viewport()->mapFromGlobal(pt));
        if (index != -1) {
            DropIndex = index;
            DropRenameId = DataBase->Renames->FieldValue(index, QStringLiteral("rId")).toInt();
        }
        list->viewport()->update();
        DragTarget = list;
    } else {
        // The item marked last stays marked: a drop elsewhere in the window still uses it.
        DragScroll(pt);
    }
}

void TFormMain::FileDrop()
{
    ResetDrag();
    // A pattern editor's work goes on the stack before the drop's step.
    ProjectSteps->RecordPending();
    const QStringList items = DropTarget->Items();
    const bool several = items.size() > 1;
    const QString source = DataBase->SourceFileName;
    // Only a lone project file opens; among several items it is renamed like the others.
    if (!several && PathPieces::Extension(source).compare(QStringLiteral(".tvx"), Qt::CaseInsensitive) == 0) {
        // A drop has no file dialog to back out of: the question itself offers Cancel.
        if (!SaveChangesQuery())
            return;
        OpenDialog.FileName = source;
        OpenDialog.InitialDir = PathPieces::Folder(source);
        FileOpen1Accept();
        return;
    }
    if (DropIndex == -1)
        return;
    ControlListPatterns->SetSelectedIndex(DropIndex);
    ControlListPatterns->viewport()->repaint();
    RenameWithSelectedPattern(items);
}

bool TFormMain::RenameWithSelectedPattern(const QStringList& items)
{
    if (items.isEmpty())
        return false;
    return items.size() > 1 ? RenameSeveralDropped(items) : RenameOneDropped(items.constFirst());
}

bool TFormMain::RenameOneDropped(const QString& source)
{
    // The store names the item the single rename works on.
    DataBase->SourceFileName = source;
    const std::vector<TDataBase::TCounterValue> countersBefore = DataBase->ReadPatternCounters(SelectedRenameId);
    TJournalWriter journal = JournalWriter(TJournalKind::Rename, DataBase->ReadPatternName(SelectedRenameId));
    const TRenameResult result = RenameDropped(
        SelectedRenameId,
        [this](const QString& text) {
            return ShowMessageCentered(this, text, TMsgDlgType::Confirmation, TMsgDlgBtn::OK | TMsgDlgBtn::Cancel,
                                       TMsgDlgBtn::OK)
                == TModalResult::OK;
        },
        TRenameMode::Move, &journal);
    if (!result.Confirmed)
        return false;
    PushDropStep(SingleDropStep(source, result, countersBefore, SelectedRenameId, journal.BatchId()));
    TBatchResult moves;
    moves.Items.push_back({source, result.Target, result.Moved, result.Reason});
    FollowRenamedItems(moves);
    SetStatusNote(GetRenamedNote(moves));
    RefreshLists();
    if (!result.Moved)
        ShowInformation(this,
                        QStringLiteral("「%1」の名前を変更できませんでした。\n%2")
                            .arg(SystemPath::ForDisplay(PathPieces::Name(source)), result.Reason));
    return true;
}

QString TFormMain::SampleItem(const QStringList& items)
{
    return SampleItem(items, {});
}

QString TFormMain::SampleItem(const QStringList& items, const TPlanProgress& progress)
{
    if (items.size() < 2)
        return items.value(0);
    return OrderingOf(items).First(FBatchOrder, progress);
}

TItemOrdering& TFormMain::OrderingOf(const QStringList& items)
{
    // The drag's or the held items, asked of the system when the samples needed the first of
    // them, are not asked again when they are renamed.
    if (!FOrdering || FOrdering->Paths() != items)
        FOrdering = std::make_unique<TItemOrdering>(items);
    return *FOrdering;
}

TBatchPlan TFormMain::PlanInOrder(TItemOrdering& items, TItemOrder order)
{
    TPlanProgressBox progress(this);
    const QStringList ordered = items.Ordered(order, progress.Stage(ReadingDatesProgressText()));
    return PlanBatch(SelectedRenameId, ordered, {}, progress.Stage(ComposingNamesProgressText()));
}

bool TFormMain::RenameSeveralDropped(const QStringList& items)
{
    TItemOrdering& ordering = OrderingOf(items);
    std::optional<TBatchPlan> planned;
    try {
        planned = PlanInOrder(ordering, FBatchOrder);
    } catch (const PlanCancelled&) {
        // Stopped before anything changed: as if nothing had been dropped.
        return false;
    }
    // Another order chosen in the table is kept for the next batch.
    planned = ConfirmBatch(
        this, std::move(*planned), FBatchOrder,
        [this, &ordering](TItemOrder order) {
            TBatchPlan plan = PlanInOrder(ordering, order);
            FBatchOrder = order;
            FBatchOrderChosen = true;
            return plan;
        },
        [&ordering](TItemOrder order, const QString& source) { return ordering.Date(order, source); },
        FBatchOrderChosen);
    // What the order knew of the items is stale once they are renamed.
    FOrdering.reset();
    if (!planned)
        return false;
    const TBatchPlan& plan = *planned;
    TJournalWriter journal = JournalWriter(TJournalKind::Rename, plan.PatternName);
    std::unique_ptr<TBatchProgressDialog> progress = ProgressFor(static_cast<int>(plan.Items.size()));
    const std::optional<TBatchResult> result
        = RunJournaledBatch(plan, journal, progress ? progress->Callback() : TBatchProgress());
    progress.reset();
    // Refused by the journal: nothing moved, and the user said so.
    if (!result)
        return false;
    PushDropStep(BatchDropStep(plan, *result, journal.Identities(), journal.BatchId()));
    FollowRenamedItems(*result);
    SetStatusNote(GetRenamedNote(*result));
    RefreshLists();
    const QString report = GetBatchEndText(plan, *result);
    if (!report.isEmpty())
        ShowInformation(this, report);
    return true;
}

void TFormMain::PushDropStep(TDropStep step)
{
    // The counters a drop advanced belong to its step, or to no step when it moved nothing.
    ProjectSteps->Rebase();
    if (step.Items.empty())
        return;
    UndoStack->push(new TDropUndoCommand(
        std::move(step),
        [this](TDropUndoCommand::TStepMove move, TDropStep& undone) {
            std::unique_ptr<TBatchProgressDialog> progress = ProgressFor(static_cast<int>(undone.Items.size()));
            return move(undone, {&Journal, SaveDialog.FileName, JournalRefusedQuestion()},
                        progress ? progress->Callback() : TBatchProgress());
        },
        [this](const TStepOutcome& outcome) { AfterStepMoves(outcome); }, FStepFailure));
}

void TFormMain::StepUndoStack(void (QUndoStack::*move)())
{
    // Ctrl+Z right after a pattern editor applied takes back that work first.
    ProjectSteps->RecordPending();
    const bool undo = move == &QUndoStack::undo;
    const QString step = undo ? UndoStack->undoText() : UndoStack->redoText();
    const int before = UndoStack->index();
    FStepOutcome.reset();
    (UndoStack->*move)();
    if (FStepFailure)
        std::rethrow_exception(std::exchange(FStepFailure, nullptr));
    ProjectSteps->Rebase();
    // A drop's step tells what it moved; a step of the project's rows is named as on the stack.
    if (FStepOutcome) {
        if (!FStepOutcome->Refused)
            SetStatusNote(undo ? GetUndoneNote(FStepOutcome->Moves) : GetRedoneNote(FStepOutcome->Moves));
    } else if (UndoStack->index() != before) {
        SetStatusNote(undo ? GetProjectStepUndoneNote(step) : GetProjectStepRedoneNote(step));
    }
}

void TFormMain::FollowRenamedItems(const TBatchResult& moves)
{
    // The samples go on showing the item that was dragged or held, under its new name.
    for (const TBatchOutcome& item : moves.Items) {
        if (item.Moved && item.Source == DataBase->SourceFileName) {
            DataBase->SourceFileName = item.Target;
            break;
        }
    }
}

void TFormMain::AfterStepMoves(const TStepOutcome& outcome)
{
    FStepOutcome = outcome;
    if (outcome.Refused)
        return;
    FollowRenamedItems(outcome.Moves);
    RefreshLists();
    const QString report = GetStepReportText(outcome);
    if (!report.isEmpty())
        ShowInformation(this, report);
}

void TFormMain::DragEntered()
{
    // Dragged items take the place of the held ones, and are asked of the system anew. The
    // repaint below comes after the drop target has made the first dragged item the samples'
    // item.
    ClearHeldItems();
    FOrdering.reset();
    // A drag that enters over the variable list would otherwise leave the samples of the
    // previous item until the pointer reaches the pattern list.
    if (ControlListPatterns)
        ControlListPatterns->viewport()->update();
}

void TFormMain::DragMovedTo(const QPoint& screenPos)
{
    ShowDragHint(mapFromGlobal(screenPos));
    SetControlListIndex(screenPos);
}

void TFormMain::DragEnded()
{
    // The samples drop the count of further items they showed during the drag.
    if (ControlListPatterns)
        ControlListPatterns->viewport()->update();
}
