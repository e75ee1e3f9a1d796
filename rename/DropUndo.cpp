#include "DropUndo.h"

#include "PathPieces.h"
#include "SafeRename.h"

namespace {

// A step changes the project even when its pattern links no counter.
void SetCounters(const std::vector<TDataBase::TCounterValue>& values)
{
    DataBase->WriteCounters(values);
    DataBase->Modified = true;
}

} // namespace

TDropStep SingleDropStep(const QString& source, const TRenameResult& result,
                         const std::vector<TDataBase::TCounterValue>& countersBefore, int rId)
{
    TDropStep step;
    if (result.Moved)
        step.Items.push_back({source, result.Target, result.Name, false});
    step.CountersBefore = countersBefore;
    step.CountersAfter = DataBase->ReadPatternCounters(rId);
    return step;
}

TDropStep BatchDropStep(const TBatchPlan& plan, const TBatchResult& result)
{
    TDropStep step;
    // The outcomes follow the plan, one per item attempted.
    for (size_t index = 0; index < result.Items.size(); ++index) {
        const TBatchOutcome& outcome = result.Items[index];
        const TBatchItem& planned = plan.Items[index];
        if (outcome.Moved)
            step.Items.push_back(
                {outcome.Source, outcome.Target, {planned.Folder, planned.Base, planned.Extension}, false});
    }
    step.CountersBefore = plan.Counters;
    step.CountersAfter = DataBase->ReadPatternCounters(plan.PatternId);
    return step;
}

TStepOutcome UndoDropStep(TDropStep& step)
{
    TStepOutcome outcome;
    for (auto item = step.Items.rbegin(); item != step.Items.rend(); ++item) {
        if (item->AtOldPath)
            continue;
        const SafeRename::TMoveResult moved = SafeRename::MoveWithoutReplacing(item->NewPath, item->OldPath);
        item->AtOldPath = moved.Succeeded;
        outcome.Moves.Items.push_back({item->NewPath, item->OldPath, moved.Succeeded, moved.Reason});
    }
    SetCounters(step.CountersBefore);
    return outcome;
}

TStepOutcome RedoDropStep(TDropStep& step)
{
    TStepOutcome outcome;
    for (TDropStepItem& item : step.Items) {
        if (!item.AtOldPath)
            continue;
        const TMoveOutcome moved = MoveToFreeTarget(item.OldPath, item.Name, {item.NewPath, 0});
        outcome.Moves.Items.push_back({item.OldPath, moved.Target, moved.Moved, moved.Reason});
        if (!moved.Moved)
            continue;
        item.AtOldPath = false;
        if (moved.Target != item.NewPath) {
            outcome.Numbered.push_back(outcome.Moves.Items.back());
            item.NewPath = moved.Target;
        }
    }
    SetCounters(step.CountersAfter);
    return outcome;
}
