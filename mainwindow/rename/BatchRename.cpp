/*
 * Splits a batch rename into a plan and a run: every target is composed before the first item
 * moves, and the run then works from the plan alone, recording an outcome per item it reaches.
 */
#include "BatchRename.h"

#include "PathPieces.h"
#include "SafeRename.h"
#include "UnitData.h"

TBatchPlan PlanBatch(int rId, const QStringList& sources, const QDateTime& at)
{
    TBatchPlan plan;
    plan.PatternId = rId;
    plan.Moment = at.isValid() ? at : DataBase->DateTime;
    const QString savedSource = DataBase->SourceFileName;
    for (const QString& source : sources) {
        DataBase->SourceFileName = source;
        const QString name = DataBase->GetPatternSample(rId);
        plan.Items.push_back({source, PathPieces::ParentPath(source) + name, false});
    }
    // The loop borrows the store's source name for each composition, so the earlier one is put
    // back.
    DataBase->SourceFileName = savedSource;
    return plan;
}

TBatchResult RunBatch(const TBatchPlan& plan, TRenameMode mode, const TBatchProgress& progress)
{
    TBatchResult result;
    const int total = static_cast<int>(plan.Items.size());
    for (int done = 0; done < total; ++done) {
        // Asked before each item: three items report 0, 1 and 2 of 3. A refusal keeps the results
        // so far.
        if (progress && !progress(done, total)) {
            result.Cancelled = true;
            break;
        }
        const TBatchItem& item = plan.Items[done];
        if (mode == TRenameMode::DryRun) {
            result.Items.push_back({item.Source, item.Target, false, {}});
            continue;
        }
        const SafeRename::TMoveResult moved = SafeRename::MoveWithoutReplacing(item.Source, item.Target);
        // A failed move is recorded with its reason and the loop goes on.
        result.Items.push_back({item.Source, item.Target, moved.Succeeded, moved.Reason});
    }
    return result;
}
