#include "BatchRename.h"

#include "Clock.h"
#include "FlatIndex.h"
#include "FolderMoves.h"
#include "FreeTarget.h"
#include "ItemIdentity.h"
#include "Journal.h"
#include "MoveOrder.h"
#include "MoveSetRun.h"
#include "PathPieces.h"
#include "PatternComposer.h"
#include "SafeRename.h"
#include "SystemPath.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// The reason an item given a second time is not moved again.
QString DuplicateItemReason()
{
    return QStringLiteral("同じ項目がすでに含まれています");
}

// Names as the file system tells them apart: the folder as the system resolves it (two paths
// to one folder through a link are one), the name in the case the file system tells apart.
class TNameKeys
{
public:
    QString Of(const QString& folder, QStringView name)
    {
        const QString& resolved = Resolved(folder);
        // Built in one piece: a batch builds one for every item and more for its candidates.
        QString key;
        key.reserve(resolved.size() + 1 + name.size());
        key += resolved;
        key += u'/';
        key += name;
        return SameItemKey(key);
    }
    QString Of(const QString& path) { return Of(PathPieces::Folder(path), PathPieces::Name(path)); }
    // The key of path, the item name of folder.
    QString OfPath(const QString& folder, const QString& path, QStringView name)
    {
        // A folder that resolves to itself, as nearly every one does, makes the key the path
        // itself: shared with it rather than built anew for every item.
        if (path.size() == folder.size() + 1 + name.size() && path[folder.size()] == u'/' && Resolved(folder) == folder)
            return SameItemKey(path);
        return Of(folder, name);
    }

private:
    // The items of a batch come folder by folder: the last folder answers most of them without
    // a look in the table.
    const QString& Resolved(const QString& folder)
    {
        if (folder == FLastFolder && !FLastResolved.isNull())
            return FLastResolved;
        auto resolved = FFolders.constFind(folder);
        if (resolved == FFolders.constEnd()) {
            const QString canonical = QFileInfo(folder).canonicalFilePath();
            resolved = FFolders.insert(folder, canonical.isEmpty() ? folder : canonical);
        }
        FLastFolder = folder;
        FLastResolved = *resolved;
        return FLastResolved;
    }

    QHash<QString, QString> FFolders;
    QString FLastFolder;
    QString FLastResolved;
};

// One string for equal texts that come one after another: a batch's items come folder by folder,
// and most of its names share their extension, so their items share one string of each.
class TSharedText
{
public:
    const QString& Of(QStringView text)
    {
        if (text != FLast)
            FLast = text.toString();
        return FLast;
    }

private:
    QString FLast;
};

// What a plan knows of each name it meets, keyed as the file system tells names apart. One
// table, not a set for each question: a name is looked up once and its entry answers them all,
// and the entries of the items' own names are reached by their place, not looked up again. A
// batch of 100,000 items has tables too large for the processor's caches: each look at random
// costs more than at 10,000, so the fewer looks, the closer to linear the plan grows.
class TPlanNames
{
public:
    struct TState
    {
        // An item of the batch is at this name.
        bool Given = false;
        // An item keeps this name or is planned to take it.
        bool Planned = false;
        // An item of the batch leaves this name.
        bool Leaving = false;
        // The number the last item composed with this name was given; -1 before any.
        int LastNumber = -1;
    };

    explicit TPlanNames(qsizetype items)
    {
        m_index.Reserve(static_cast<size_t>(items) * 2);
        m_keys.reserve(static_cast<size_t>(items) * 2);
        m_states.reserve(static_cast<size_t>(items) * 2);
    }

    // The entry of key, made when the name is met for the first time.
    int Entry(const QString& key)
    {
        const size_t hash = qHash(key);
        const qint64 found = Find(key, hash);
        if (found >= 0)
            return static_cast<int>(found);
        m_index.Insert(hash, static_cast<quint32>(m_keys.size()));
        m_keys.push_back(key);
        m_states.emplace_back();
        return static_cast<int>(m_keys.size() - 1);
    }
    // The entry of key, or -1 for a name not met yet.
    int Find(const QString& key) const { return static_cast<int>(Find(key, qHash(key))); }

    TState& operator[](int entry) { return m_states[static_cast<size_t>(entry)]; }

private:
    qint64 Find(const QString& key, size_t hash) const
    {
        return m_index.Find(hash, [&](quint32 place) { return m_keys[place] == key; });
    }

    TFlatIndex m_index;
    std::vector<QString> m_keys;
    std::vector<TState> m_states;
};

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

bool KeepsItsName(const TBatchItem& item)
{
    return item.Refusal.isEmpty() && item.Target == item.Source;
}

// Whether target, a name in the item's own folder, reaches the item itself on a file system that
// folds case. Only a name that differs from the item's in case alone is asked about: a batch
// whose names other items hold does not ask the system twice more for each.
bool IsOwnNameInOtherCase(const TBatchItem& item, const QString& target, const QByteArray& native)
{
    const QStringView name = QStringView(item.Source).right(PathPieces::NameSize(item.Source));
    const QStringView targetName = QStringView(target).right(item.Base.size() + item.Extension.size());
    return name.compare(targetName, Qt::CaseInsensitive) == 0
        && ItemIdentity::IsOtherSpelling(item.Source, item.SourceNative, target, native);
}

// The plan's items as the moves of a set: read from the plan itself, not from a copy.
struct TPlanMoves
{
    const TBatchPlan& Plan;

    const QString& From(int index) const { return Plan.Items[static_cast<size_t>(index)].Source; }
    const QString& To(int index) const { return Plan.Items[static_cast<size_t>(index)].Target; }
    TTargetName Name(int index) const
    {
        const TBatchItem& item = Plan.Items[static_cast<size_t>(index)];
        return {item.Folder, item.Base, item.Extension};
    }
};

// What the run does with each item, called directly for each: a batch has thousands.
struct TPlanCalls
{
    const TBatchPlan& Plan;
    TRenameMode Mode;
    const TBatchProgress& GoOn;
    const TBatchReport& Report;
    // Each move done, with the item's place in the plan; null for a run without a journal.
    TJournalWriter* Journal;
    TBatchResult& Result;
    int& Reached;
    const TAlsoTaken& PlannedForOthers;

    TMoveOutcome Move(int index) const
    {
        const TBatchItem& item = Plan.Items[static_cast<size_t>(index)];
        if (!item.Refusal.isEmpty())
            return {false, item.Target, item.Refusal};
        // The dry run, and an item that keeps its name, meet a path that names nothing as the
        // move would.
        if (KeepsItsName(item) || Mode == TRenameMode::DryRun) {
            QString reason;
            if (!SafeRename::HoldsName(item.Source, &reason))
                return {false, item.Target, reason};
            return {Mode == TRenameMode::Move, item.Target, {}};
        }
        const TTargetName name {item.Folder, item.Base, item.Extension};
        if (item.SourceNative.isEmpty())
            return MoveToFreeTarget(item.Source, name, {item.Target, item.Number}, PlannedForOthers);
        return MoveToFreeTarget(item.Source, item.SourceNative, name, {item.Target, item.Number}, item.TargetNative,
                                PlannedForOthers);
    }
    // A batch parks an item only for a circle of its own items.
    QString Refusal(int) const { return {}; }
    void Moved(int index, const QString& from, const QString& to) const
    {
        if (Journal)
            Journal->Moved(index, from, to);
    }
    bool Progress(int done, int total) const { return !GoOn || GoOn(done, total); }
    void Begun(int index) const { Reached = std::max(Reached, index + 1); }
    void Finished(int index, const TMoveOutcome& moved) const
    {
        const TBatchItem& item = Plan.Items[static_cast<size_t>(index)];
        TBatchOutcome& outcome = Result.Items[static_cast<size_t>(index)];
        outcome = TBatchOutcome {item.Source,
                                 moved.Target,
                                 moved.Moved,
                                 moved.Reason,
                                 index,
                                 item.SourceNative,
                                 moved.Target == item.Target ? item.TargetNative : QByteArray()};
        if (Report)
            Report(outcome);
    }
    const TAlsoTaken& AlsoTaken() const { return PlannedForOthers; }
};

// Moves (or, dry, only reports) the items, each after the item that holds its target, until
// the progress says stop. reached: one past the last item begun, in plan order.
void RunItems(const TBatchPlan& plan, TRenameMode mode, const TBatchProgress& progress, const TBatchReport& report,
              TJournalWriter* journal, TBatchResult& result, int& reached)
{
    const size_t count = plan.Items.size();
    std::vector<QString> fromKeys;
    std::vector<QString> toKeys;
    fromKeys.reserve(count);
    toKeys.reserve(count);
    TNameKeys keys;
    for (const TBatchItem& item : plan.Items) {
        const bool moving = item.Refusal.isEmpty() && !KeepsItsName(item);
        if (!moving) {
            fromKeys.emplace_back();
            toKeys.emplace_back();
            continue;
        }
        fromKeys.push_back(item.SourceKey.isEmpty() ? keys.Of(item.Source) : item.SourceKey);
        toKeys.push_back(item.TargetKey.isEmpty() ? keys.Of(item.Target) : item.TargetKey);
    }
    const std::vector<TMoveStep> steps = OrderMoves(fromKeys, toKeys);

    // Built only when a target was taken meanwhile: the next number skips names planned for others.
    QSet<QString> planned;
    const TAlsoTaken plannedForOthers = [&](const QString& path) {
        if (planned.isEmpty())
            planned = PlannedTargets(plan);
        return planned.contains(SameItemKey(path));
    };
    // Each outcome in its item's place, in plan order; a place no outcome took keeps Index -1.
    result.Items.resize(count);
    const TPlanCalls calls {plan, mode, progress, report, journal, result, reached, plannedForOthers};
    // The dry run parks nothing: a parked item is reported where the real run gives it its name.
    std::vector<TMoveStep> drySteps;
    if (mode == TRenameMode::DryRun) {
        for (const TMoveStep& step : steps) {
            if (step.Kind != TMoveStep::TKind::ToTemporary)
                drySteps.push_back({step.Index, TMoveStep::TKind::Direct});
        }
    }
    // The outcomes are kept in plan order, also when a call-out throws.
    const auto collect = [&] {
        result.Items.erase(std::remove_if(result.Items.begin(), result.Items.end(),
                                          [](const TBatchOutcome& outcome) { return outcome.Index < 0; }),
                           result.Items.end());
    };
    try {
        result.Cancelled = !MoveSetRun::Run(TPlanMoves {plan}, mode == TRenameMode::DryRun ? drySteps : steps, calls);
    } catch (...) {
        collect();
        throw;
    }
    collect();
}

// RunBatch, each move also recorded in journal when one is given.
TBatchResult RunRecordedBatch(const TBatchPlan& plan, TRenameMode mode, const TBatchProgress& progress,
                              const TBatchReport& report, TJournalWriter* journal)
{
    TBatchResult result;
    // The counters advance as far as the last item begun, also when the batch ends early: a
    // name composed with a counter's value may stand on disk now.
    int reached = 0;
    const auto advanceCounters = [&] { DataBase->AdvanceCounters(plan.Counters, static_cast<quint32>(reached)); };
    try {
        RunItems(plan, mode, progress, report, journal, result, reached);
    } catch (...) {
        advanceCounters();
        throw;
    }
    advanceCounters();
    return result;
}

} // namespace

TBatchPlan PlanBatch(int rId, const QStringList& sources, const QDateTime& at, const TPlanProgress& progress)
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

    // Every name first: which names the batch leaves is known before any target is chosen.
    TNameKeys keys;
    TPlanNames names(sources.size());
    // Each item's source's entry; -1 for an item given earlier.
    std::vector<int> sourceEntries;
    sourceEntries.reserve(static_cast<size_t>(sources.size()));
    TSharedText folders;
    TSharedText extensions;
    const int total = static_cast<int>(sources.size());
    plan.Items.reserve(static_cast<size_t>(sources.size()));
    quint32 step = 0;
    for (const QString& source : sources) {
        if (progress && !progress(static_cast<int>(step), total))
            throw PlanCancelled();
        const QString composed = composer.Compose(source, step++);
        CheckComposedName(composed);
        const qsizetype folderSize = PathPieces::FolderSize(source);
        TBatchItem item {source,
                         source,
                         false,
                         folders.Of(folderSize < 0 ? QStringView() : QStringView(source).first(folderSize)),
                         PathPieces::NameWithoutExtension(composed),
                         extensions.Of(QStringView(composed).right(PathPieces::ExtensionSize(composed)))};
        // The folder split off once serves the item and its key.
        item.SourceKey = keys.OfPath(item.Folder, source, QStringView(source).right(PathPieces::NameSize(source)));
        item.SourceNative = SystemPath::ToNative(source);
        const int entry = names.Entry(item.SourceKey);
        if (names[entry].Given) {
            item.Refusal = DuplicateItemReason();
            sourceEntries.push_back(-1);
        } else {
            names[entry].Given = true;
            sourceEntries.push_back(entry);
        }
        plan.Items.push_back(std::move(item));
    }

    // A name planned for an item is taken for the others, as if it stood on disk; on Windows
    // also in another case, as the disk would take it. The path keeps its case. An item whose
    // name comes out as it is keeps it before any other item chooses; the names of the items
    // that move are free.
    std::vector<bool> keepsName(plan.Items.size(), false);
    // Each item's target without a number, built once for both looks at it.
    std::vector<QString> plainTargets(plan.Items.size());
    for (size_t index = 0; index < plan.Items.size(); ++index) {
        TBatchItem& item = plan.Items[index];
        if (sourceEntries[index] < 0) {
            item.SourceKey.clear();
            continue;
        }
        plainTargets[index] = NumberedPath({item.Folder, item.Base, item.Extension}, 0);
        keepsName[index] = plainTargets[index] == item.Source;
        TPlanNames::TState& source = names[sourceEntries[index]];
        (keepsName[index] ? source.Planned : source.Leaving) = true;
        if (keepsName[index]) {
            item.SourceKey.clear();
            item.TargetNative = item.SourceNative;
        }
    }
    // Per composed name, the number its last item was given: every lower number was taken when
    // that item looked and stays taken, so the next item with the name looks on from there, and
    // 10,000 items to one name cost no more than 10,000 names.
    // An item that names nothing is planned all the same, as the run tries it.
    for (size_t index = 0; index < plan.Items.size(); ++index) {
        if (sourceEntries[index] < 0 || keepsName[index])
            continue;
        TBatchItem& item = plan.Items[index];
        const TTargetName name {item.Folder, item.Base, item.Extension};
        const QString folder = QDir::toNativeSeparators(item.Folder);
        const QString& plainTarget = plainTargets[index];
        const QString nameKey = keys.OfPath(folder, plainTarget,
                                            QStringView(plainTarget).right(item.Base.size() + item.Extension.size()));
        const int nameEntry = names.Entry(nameKey);
        int count = names[nameEntry].LastNumber + 1;
        QString target;
        QString key;
        QByteArray native;
        int entry = -1;
        for (;; ++count) {
            target = count == 0 ? plainTarget : NumberedPath(name, count);
            key = count == 0
                ? nameKey
                : keys.Of(folder, item.Base + QStringLiteral(" (") + QString::number(count) + u')' + item.Extension);
            entry = count == 0 ? nameEntry : names.Find(key);
            const TPlanNames::TState state = entry < 0 ? TPlanNames::TState() : names[entry];
            if (state.Planned)
                continue;
            native = SystemPath::ToNative(target);
            if (state.Leaving || !SafeRename::HoldsName(target, native))
                break;
            // A file system that folds case holds a name only the case changes on as the item's
            // own: the item takes it in place.
            if (count == 0 && IsOwnNameInOtherCase(item, target, native))
                break;
        }
        names[nameEntry].LastNumber = count;
        names[entry < 0 ? names.Entry(key) : entry].Planned = true;
        item.TargetKey = std::move(key);
        item.Target = std::move(target);
        item.TargetNative = std::move(native);
        item.Number = count;
        item.Numbered = count > 0 && item.Target != item.Source;
    }
    return plan;
}

TBatchResult RunBatch(const TBatchPlan& plan, TRenameMode mode, const TBatchProgress& progress,
                      const TBatchReport& report)
{
    // Each folder is opened once for the whole run.
    const FolderMoves::TKeepFoldersOpen openFolders;
    return RunRecordedBatch(plan, mode, progress, report, nullptr);
}

std::optional<TBatchResult> RunJournaledBatch(const TBatchPlan& plan, TJournalWriter& journal,
                                              const TBatchProgress& progress, const TBatchReport& report)
{
    // The journal reads each item's identity in its folder, which the moves then use again.
    const FolderMoves::TKeepFoldersOpen openFolders;
    std::vector<TPlannedMove> moves;
    moves.reserve(plan.Items.size());
    for (const TBatchItem& item : plan.Items)
        moves.push_back({item.Source, item.Target, item.SourceNative, item.TargetNative});
    if (!journal.Begin(std::move(moves)))
        return std::nullopt;
    // A move the journal cannot record is the last one: the next item is not begun.
    const TBatchProgress recorded
        = [&](int done, int total) { return journal.Failure().isEmpty() && (!progress || progress(done, total)); };
    // Every move, to and from a temporary name too, so that recovery finds a parked item.
    try {
        TBatchResult result = RunRecordedBatch(plan, TRenameMode::Move, recorded, report, &journal);
        journal.End();
        result.JournalFailure = journal.Failure();
        return result;
    } catch (...) {
        journal.End();
        throw;
    }
}
