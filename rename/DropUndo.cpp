#include "DropUndo.h"

#include "JournalUndo.h"
#include "PathPieces.h"
#include "SafeRename.h"

namespace {

// A step changes the project even when its pattern links no counter.
void SetCounters(const std::vector<TDataBase::TCounterValue>& values)
{
    DataBase->WriteCounters(values);
    DataBase->Modified = true;
}

// The items a step moves, in the order it moves them, and what they are recorded as.
struct TStepMoves
{
    std::vector<TDropStepItem*> Items;
    std::vector<TPlannedMove> Moves;
};

// Moves the step's items as one set, records them, and sets the counters. Each item's place
// follows where it ended: an undo's item is at its old path once it got there; a redo's item
// keeps the numbered name a taken target gave it.
TStepOutcome MoveStepItems(TDropStep& step, const TStepMoves& moves, const std::vector<TSetMove>& setMoves,
                           TTakenTarget taken, TJournalKind kind, const TStepJournal& journal,
                           const TBatchProgress& progress, const std::vector<TDataBase::TCounterValue>& counters)
{
    TStepOutcome outcome;
    TJournalWriter writer(journal.Journal, kind, step.JournalId, journal.Project, step.PatternName, journal.Refused);
    if (!writer.Begin(moves.Moves)) {
        outcome.Refused = true;
        outcome.Refusal = writer.Refusal();
        return outcome;
    }
    std::vector<std::optional<TItemIdentity>> identities;
    for (const TDropStepItem* item : moves.Items)
        identities.push_back(item->Identity);
    outcome.Moves = MoveCheckedSet(setMoves, identities, taken, writer, progress);
    for (const TBatchOutcome& moved : outcome.Moves.Items) {
        TDropStepItem& item = *moves.Items[static_cast<size_t>(moved.Index)];
        if (!moved.Moved)
            continue;
        if (kind == TJournalKind::Undo) {
            item.AtOldPath = moved.Target == item.OldPath;
            if (!item.AtOldPath)
                item.NewPath = moved.Target;
            continue;
        }
        item.AtOldPath = false;
        if (moved.Target != item.NewPath) {
            outcome.Numbered.push_back(moved);
            item.NewPath = moved.Target;
        }
    }
    // A step cancelled half-way has not undone (or redone) its batch in the journal: an undo of
    // the batch from the history goes on with the items still renamed.
    if (outcome.Moves.Cancelled)
        writer.Stopped();
    writer.End();
    SetCounters(counters);
    return outcome;
}

} // namespace

TDropStep SingleDropStep(const QString& source, const TRenameResult& result,
                         const std::vector<TDataBase::TCounterValue>& countersBefore, int rId, int journalId)
{
    TDropStep step;
    if (result.Moved)
        step.Items.push_back({source, result.Target, result.Name, false, result.Identity});
    step.CountersBefore = countersBefore;
    step.CountersAfter = DataBase->ReadPatternCounters(rId);
    step.JournalId = journalId;
    step.PatternName = DataBase->ReadPatternName(rId);
    return step;
}

TDropStep BatchDropStep(const TBatchPlan& plan, const TBatchResult& result,
                        const std::vector<std::optional<TItemIdentity>>& identities, int journalId)
{
    TDropStep step;
    // The outcomes follow the plan, one per item attempted; an item that kept its name has
    // nothing to undo.
    for (const TBatchOutcome& outcome : result.Items) {
        const size_t index = static_cast<size_t>(outcome.Index);
        const TBatchItem& planned = plan.Items[index];
        if (outcome.Moved && outcome.Target != outcome.Source)
            step.Items.push_back({outcome.Source,
                                  outcome.Target,
                                  {planned.Folder, planned.Base, planned.Extension},
                                  false,
                                  index < identities.size() ? identities[index] : std::nullopt});
    }
    step.CountersBefore = plan.Counters;
    step.CountersAfter = DataBase->ReadPatternCounters(plan.PatternId);
    step.JournalId = journalId;
    step.PatternName = plan.PatternName;
    return step;
}

TStepOutcome UndoDropStep(TDropStep& step, const TStepJournal& journal, const TBatchProgress& progress)
{
    TStepMoves moves;
    for (auto item = step.Items.rbegin(); item != step.Items.rend(); ++item) {
        if (item->AtOldPath)
            continue;
        moves.Items.push_back(&*item);
        moves.Moves.push_back({item->NewPath, item->OldPath});
    }
    std::vector<TSetMove> setMoves;
    for (const TDropStepItem* item : moves.Items)
        setMoves.push_back({item->NewPath, item->OldPath, TargetNameOf(item->OldPath)});
    return MoveStepItems(step, moves, setMoves, TTakenTarget::Fails, TJournalKind::Undo, journal, progress,
                         step.CountersBefore);
}

TStepOutcome RedoDropStep(TDropStep& step, const TStepJournal& journal, const TBatchProgress& progress)
{
    TStepMoves moves;
    for (TDropStepItem& item : step.Items) {
        if (!item.AtOldPath)
            continue;
        moves.Items.push_back(&item);
        moves.Moves.push_back({item.OldPath, item.NewPath});
    }
    std::vector<TSetMove> setMoves;
    for (const TDropStepItem* item : moves.Items)
        setMoves.push_back({item->OldPath, item->NewPath, item->Name});
    return MoveStepItems(step, moves, setMoves, TTakenTarget::Numbered, TJournalKind::Redo, journal, progress,
                         step.CountersAfter);
}
