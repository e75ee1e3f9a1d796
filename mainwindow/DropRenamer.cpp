// The rename of dropped or held items with the selected pattern, its undo step and its
// record in the journal. The window decides when; this class does the work.
#include "DropRenamer.h"

#include "BatchConfirmDialog.h"
#include "BatchProgressDialog.h"
#include "BatchRename.h"
#include "BatchTexts.h"
#include "DropRename.h"
#include "DropUndoCommand.h"
#include "JournalQuestions.h"
#include "MessageBox.h"
#include "PathPieces.h"
#include "PlanProgressBox.h"
#include "ProjectSteps.h"
#include "SystemPath.h"
#include "UnitData.h"

#include <QUndoStack>
#include <utility>

DropRenamer::DropRenamer(Window& window)
    : m_window(window)
{ }

DropRenamer::~DropRenamer() = default;

bool DropRenamer::renameWithSelectedPattern(const QStringList& items)
{
    if (items.isEmpty())
        return false;
    return items.size() > 1 ? renameSeveral(items) : renameOne(items.constFirst());
}

bool DropRenamer::renameOne(const QString& source)
{
    QWidget* parent = m_window.boxParent();
    // The store names the item the single rename works on.
    DataBase->SourceFileName = source;
    const std::vector<TDataBase::TCounterValue> countersBefore
        = DataBase->ReadPatternCounters(m_window.selectedPattern());
    TJournalWriter journal = journalWriter(TJournalKind::Rename, DataBase->ReadPatternName(m_window.selectedPattern()));
    const TRenameResult result = RenameDropped(
        m_window.selectedPattern(),
        [parent](const QString& text) {
            return ShowMessageCentered(parent, text, TMsgDlgType::Confirmation, TMsgDlgBtn::OK | TMsgDlgBtn::Cancel,
                                       TMsgDlgBtn::OK)
                == TModalResult::OK;
        },
        TRenameMode::Move, &journal);
    if (!result.Confirmed)
        return false;
    pushDropStep(SingleDropStep(source, result, countersBefore, m_window.selectedPattern(), journal.BatchId()));
    TBatchResult moves;
    moves.Items.push_back({source, result.Target, result.Moved, result.Reason});
    followRenamedItems(moves);
    m_window.setStatusNote(GetRenamedNote(moves));
    m_window.refreshLists();
    if (!result.Moved)
        ShowInformation(parent,
                        QStringLiteral("「%1」の名前を変更できませんでした。\n%2")
                            .arg(SystemPath::ForDisplay(PathPieces::Name(source)), result.Reason));
    return true;
}

QString DropRenamer::sampleItem(const QStringList& items)
{
    return sampleItem(items, {});
}

QString DropRenamer::sampleItem(const QStringList& items, const TPlanProgress& progress)
{
    if (items.size() < 2)
        return items.value(0);
    return orderingOf(items).First(m_batchOrder, progress);
}

TItemOrdering& DropRenamer::orderingOf(const QStringList& items)
{
    // The drag's or the held items, asked of the system when the samples needed the first of
    // them, are not asked again when they are renamed.
    if (!m_ordering || m_ordering->Paths() != items)
        m_ordering = std::make_unique<TItemOrdering>(items);
    return *m_ordering;
}

TBatchPlan DropRenamer::planInOrder(TItemOrdering& items, TItemOrder order)
{
    TPlanProgressBox progress(m_window.boxParent());
    const QStringList ordered = items.Ordered(order, progress.Stage(ReadingDatesProgressText()));
    return PlanBatch(m_window.selectedPattern(), ordered, {}, progress.Stage(ComposingNamesProgressText()));
}

bool DropRenamer::renameSeveral(const QStringList& items)
{
    QWidget* parent = m_window.boxParent();
    TItemOrdering& ordering = orderingOf(items);
    std::optional<TBatchPlan> planned;
    try {
        planned = planInOrder(ordering, m_batchOrder);
    } catch (const PlanCancelled&) {
        // Stopped before anything changed: as if nothing had been dropped.
        return false;
    }
    // Another order chosen in the table is kept for the next batch.
    planned = ConfirmBatch(
        parent, std::move(*planned), m_batchOrder,
        [this, &ordering](TItemOrder order) {
            TBatchPlan plan = planInOrder(ordering, order);
            m_batchOrder = order;
            m_batchOrderChosen = true;
            return plan;
        },
        [&ordering](TItemOrder order, const QString& source) { return ordering.Date(order, source); },
        m_batchOrderChosen);
    // What the order knew of the items is stale once they are renamed.
    m_ordering.reset();
    if (!planned)
        return false;
    const TBatchPlan& plan = *planned;
    TJournalWriter journal = journalWriter(TJournalKind::Rename, plan.PatternName);
    std::unique_ptr<TBatchProgressDialog> progress = progressFor(static_cast<int>(plan.Items.size()));
    const std::optional<TBatchResult> result
        = RunJournaledBatch(plan, journal, progress ? progress->Callback() : TBatchProgress());
    progress.reset();
    // Refused by the journal: nothing moved, and the user said so.
    if (!result)
        return false;
    pushDropStep(BatchDropStep(plan, *result, journal.Identities(), journal.BatchId()));
    followRenamedItems(*result);
    m_window.setStatusNote(GetRenamedNote(*result));
    m_window.refreshLists();
    const QString report = GetBatchEndText(plan, *result);
    if (!report.isEmpty())
        ShowInformation(parent, report);
    return true;
}

void DropRenamer::pushDropStep(TDropStep step)
{
    // The counters a drop advanced belong to its step, or to no step when it moved nothing.
    m_window.projectSteps().Rebase();
    if (step.Items.empty())
        return;
    m_window.undoStack()->push(new TDropUndoCommand(
        std::move(step),
        [this](TDropUndoCommand::TStepMove move, TDropStep& undone) {
            std::unique_ptr<TBatchProgressDialog> progress = progressFor(static_cast<int>(undone.Items.size()));
            return move(undone,
                        {m_window.journal(), m_window.projectFile(), JournalRefusedQuestion(m_window.boxParent())},
                        progress ? progress->Callback() : TBatchProgress());
        },
        [this](const TStepOutcome& outcome) { afterStepMoves(outcome); }, m_window.stepFailure()));
}

void DropRenamer::followRenamedItems(const TBatchResult& moves)
{
    // The samples go on showing the item that was dragged or held, under its new name.
    for (const TBatchOutcome& item : moves.Items) {
        if (item.Moved && item.Source == DataBase->SourceFileName) {
            DataBase->SourceFileName = item.Target;
            break;
        }
    }
}

void DropRenamer::afterStepMoves(const TStepOutcome& outcome)
{
    m_stepOutcome = outcome;
    if (outcome.Refused)
        return;
    followRenamedItems(outcome.Moves);
    m_window.refreshLists();
    const QString report = GetStepReportText(outcome);
    if (!report.isEmpty())
        ShowInformation(m_window.boxParent(), report);
}

TJournalWriter DropRenamer::journalWriter(TJournalKind kind, const QString& pattern)
{
    return TJournalWriter(m_window.journal(), kind, 0, m_window.projectFile(), pattern,
                          JournalRefusedQuestion(m_window.boxParent()));
}

std::unique_ptr<TBatchProgressDialog> DropRenamer::progressFor(int total)
{
    if (total <= TBatchProgressDialog::ShownAbove)
        return nullptr;
    return std::make_unique<TBatchProgressDialog>(m_window.boxParent(), total);
}
