#include "BatchRename.h"

#include "Clock.h"
#include "FolderMoves.h"
#include "FreeTarget.h"
#include "Journal.h"
#include "PathPieces.h"
#include "PatternComposer.h"

#include <QHash>
#include <QSet>

namespace {

// The targets of a plan, for the names a run must not take from items still to come, keyed as
// the file system tells names apart.
QSet<QString> PlannedTargets(const TBatchPlan& plan)
{
    QSet<QString> targets;
    targets.reserve(static_cast<qsizetype>(plan.Items.size()));
    for (const TBatchItem& item : plan.Items)
        targets.insert(SameItemKey(item.Target));
    return targets;
}

// Moves (or, dry, only reports) the items in plan order until the progress says stop.
void RunItems(const TBatchPlan& plan, TRenameMode mode, const TBatchProgress& progress, const TBatchReport& report,
              TBatchResult& result)
{
    const int total = static_cast<int>(plan.Items.size());
    // Built only when a target was taken meanwhile: the next number skips names planned for others.
    QSet<QString> planned;
    const TAlsoTaken plannedForOthers = [&](const QString& path) {
        if (planned.isEmpty())
            planned = PlannedTargets(plan);
        return planned.contains(SameItemKey(path));
    };
    for (int done = 0; done < total; ++done) {
        if (progress && !progress(done, total)) {
            result.Cancelled = true;
            return;
        }
        const TBatchItem& item = plan.Items[static_cast<size_t>(done)];
        if (mode == TRenameMode::DryRun) {
            result.Items.push_back({item.Source, item.Target, false, {}});
        } else {
            const TTargetName name {item.Folder, item.Base, item.Extension};
            const TMoveOutcome moved
                = MoveToFreeTarget(item.Source, name, {item.Target, item.Number}, plannedForOthers);
            result.Items.push_back({item.Source, moved.Target, moved.Moved, moved.Reason});
        }
        if (report)
            report(result.Items.back());
    }
}

} // namespace

TBatchPlan PlanBatch(int rId, const QStringList& sources, const QDateTime& at)
{
    TBatchPlan plan;
    plan.PatternId = rId;
    plan.PatternName = DataBase->ReadPatternName(rId);
    plan.Moment = at.isValid() ? at : Clock::Now();
    const TPatternComposer composer(*DataBase, rId, plan.Moment);
    plan.Counters = composer.Counters();
    // A folder of many items is read once, not asked about each name.
    const FolderMoves::TKeepFoldersOpen openFolders;
    const FolderMoves::TReadFolderNames folderNames(sources);

    // A name planned for an earlier item is taken for the later ones, as if it stood on disk;
    // on Windows also in another case, as the disk would take it. The path keeps its case.
    QSet<QString> planned;
    planned.reserve(sources.size());
    const TAlsoTaken plannedEarlier = [&planned](const QString& path) { return planned.contains(SameItemKey(path)); };
    // Per composed name, keyed as planned, the number its last item was given: every lower
    // number was taken when that item looked and stays taken, so the next item with the name
    // looks on from there, and 10,000 items to one name cost no more than 10,000 names.
    QHash<QString, int> lastNumbers;
    plan.Items.reserve(static_cast<size_t>(sources.size()));
    quint32 step = 0;
    for (const QString& source : sources) {
        const QString composed = composer.Compose(source, step++);
        CheckComposedName(composed);
        const TTargetName name {PathPieces::Folder(source), PathPieces::NameWithoutExtension(composed),
                                PathPieces::Extension(composed)};
        const QString nameKey = SameItemKey(NumberedPath(name, 0));
        const TFreeTarget target = FindFreeTarget(name, lastNumbers.value(nameKey, -1) + 1, plannedEarlier);
        lastNumbers.insert(nameKey, target.Count);
        planned.insert(SameItemKey(target.Path));
        plan.Items.push_back(
            {source, target.Path, target.Count > 0, name.Folder, name.Base, name.Extension, target.Count});
    }
    return plan;
}

TBatchResult RunBatch(const TBatchPlan& plan, TRenameMode mode, const TBatchProgress& progress,
                      const TBatchReport& report)
{
    TBatchResult result;
    result.Items.reserve(plan.Items.size());
    const FolderMoves::TKeepFoldersOpen openFolders;
    // The counters advance once per item attempted, also when the batch ends early.
    const auto advanceCounters
        = [&] { DataBase->AdvanceCounters(plan.Counters, static_cast<quint32>(result.Items.size())); };
    try {
        RunItems(plan, mode, progress, report, result);
    } catch (...) {
        advanceCounters();
        throw;
    }
    advanceCounters();
    return result;
}

std::optional<TBatchResult> RunJournaledBatch(const TBatchPlan& plan, TJournalWriter& journal,
                                              const TBatchProgress& progress, const TBatchReport& report)
{
    // The journal reads each item's identity in its folder, which the moves then use again.
    const FolderMoves::TKeepFoldersOpen openFolders;
    std::vector<TPlannedMove> moves;
    moves.reserve(plan.Items.size());
    for (const TBatchItem& item : plan.Items)
        moves.push_back({item.Source, item.Target});
    if (!journal.Begin(moves))
        return std::nullopt;
    // The outcomes come in plan order, one per item attempted.
    int index = 0;
    const TBatchReport recorded = [&](const TBatchOutcome& outcome) {
        if (outcome.Moved)
            journal.Moved(index, outcome.Source, outcome.Target);
        ++index;
        if (report)
            report(outcome);
    };
    try {
        TBatchResult result = RunBatch(plan, TRenameMode::Move, progress, recorded);
        journal.End();
        return result;
    } catch (...) {
        journal.End();
        throw;
    }
}
