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
    // The outcomes follow the plan, one per item attempted.
    for (size_t index = 0; index < result.Items.size(); ++index) {
        const TBatchOutcome& outcome = result.Items[index];
        const TBatchItem& planned = plan.Items[index];
        if (outcome.Moved)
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
    TStepOutcome outcome;
    TJournalWriter writer(journal.Journal, TJournalKind::Undo, step.JournalId, journal.Project, step.PatternName,
                          journal.Refused);
    if (!writer.Begin(moves.Moves)) {
        outcome.Refused = true;
        outcome.Refusal = writer.Refusal();
        return outcome;
    }
    const int total = static_cast<int>(moves.Items.size());
    for (int index = 0; index < total; ++index) {
        if (progress && !progress(index, total)) {
            outcome.Moves.Cancelled = true;
            break;
        }
        TDropStepItem& item = *moves.Items[static_cast<size_t>(index)];
        const SafeRename::TMoveResult moved = MoveIfSameItem(item.NewPath, item.OldPath, item.Identity);
        item.AtOldPath = moved.Succeeded;
        if (moved.Succeeded)
            writer.Moved(index, item.NewPath, item.OldPath);
        outcome.Moves.Items.push_back({item.NewPath, item.OldPath, moved.Succeeded, moved.Reason});
    }
    writer.End();
    SetCounters(step.CountersBefore);
    return outcome;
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
    TStepOutcome outcome;
    TJournalWriter writer(journal.Journal, TJournalKind::Redo, step.JournalId, journal.Project, step.PatternName,
                          journal.Refused);
    if (!writer.Begin(moves.Moves)) {
        outcome.Refused = true;
        outcome.Refusal = writer.Refusal();
        return outcome;
    }
    const int total = static_cast<int>(moves.Items.size());
    for (int index = 0; index < total; ++index) {
        if (progress && !progress(index, total)) {
            outcome.Moves.Cancelled = true;
            break;
        }
        TDropStepItem& item = *moves.Items[static_cast<size_t>(index)];
        const std::optional<TItemIdentity> standing = ItemIdentity::Read(item.OldPath);
        if (item.Identity && standing && *standing != *item.Identity) {
            outcome.Moves.Items.push_back({item.OldPath, item.NewPath, false, ReplacedItemReason()});
            continue;
        }
        const TMoveOutcome moved = MoveToFreeTarget(item.OldPath, item.Name, {item.NewPath, 0});
        outcome.Moves.Items.push_back({item.OldPath, moved.Target, moved.Moved, moved.Reason});
        if (!moved.Moved)
            continue;
        writer.Moved(index, item.OldPath, moved.Target);
        item.AtOldPath = false;
        if (moved.Target != item.NewPath) {
            outcome.Numbered.push_back(outcome.Moves.Items.back());
            item.NewPath = moved.Target;
        }
    }
    writer.End();
    SetCounters(step.CountersAfter);
    return outcome;
}
