#include "JournalUndo.h"

#include "AppendFile.h"
#include "FolderMoves.h"
#include "PathPieces.h"
#include "SystemPath.h"
#include "TabFields.h"
#include "TemporaryName.h"

#include <QHash>
#include <algorithm>

namespace {

// Appends what recovery found to the batch's file and ends it.
QByteArray MoveLine(int index, const TJournalMove& move)
{
    return "M\t" + QByteArray::number(index) + '\t' + SystemPath::ToNative(TabFields::Escape(move.From)) + '\t'
        + SystemPath::ToNative(TabFields::Escape(move.To)) + '\n';
}

// Where the batches after one found its items: for each identity, the old paths the first later
// batch that recorded it gave (hard links share one identity). A batch begun after a crash read
// each item where the crashed one had left it.
using TLaterPlaces = QHash<QString, QStringList>;

QString IdentityKey(const TItemIdentity& identity)
{
    return QString::number(identity.Device) + u':' + QString::number(identity.Index);
}

TLaterPlaces LaterPlaces(const TJournal& journal, int id)
{
    TLaterPlaces places;
    for (const int later : journal.BatchIds()) {
        if (later <= id)
            continue;
        const std::optional<TJournalBatch> batch = journal.Batch(later);
        if (!batch || !batch->Ready)
            continue;
        TLaterPlaces own;
        for (const TJournalItem& item : batch->Items) {
            if (item.Identity && !places.contains(IdentityKey(*item.Identity)))
                own[IdentityKey(*item.Identity)] << item.OldPath;
        }
        places.insert(own);
    }
    return places;
}

// The path is the target's own name with a number, as a batch gives when the name was taken.
bool IsNumberedName(const QString& path, const QString& target)
{
    const TTargetName name = TargetNameOf(target);
    const QString own = PathPieces::Name(path);
    const QString prefix = name.Base + QStringLiteral(" (");
    const QString suffix = u')' + name.Extension;
    if (!InOneFolder(path, target) || !own.startsWith(prefix) || !own.endsWith(suffix)
        || own.size() <= prefix.size() + suffix.size())
        return false;
    bool read = false;
    const int count = own.mid(prefix.size(), own.size() - prefix.size() - suffix.size()).toInt(&read);
    return read && count > 0 && NumberedPath(name, count) == path;
}

// What recovery knows of one batch while it looks for its items.
struct TLocating
{
    TJournalBatch& Batch;
    const TLaterPlaces& Later;
    QByteArray& Lines;
    TRecoveredBatch& Recovered;
    // The places found or recorded for items, by identity: an item of the batch shares its
    // identity with another only as a hard link or as the same file listed twice.
    QHash<QString, std::vector<size_t>> Taken = {};

    // Another item of the batch with the same identity stands at place, as recorded or found.
    bool TakenByOther(const QString& place, size_t index) const
    {
        const auto holders = Taken.constFind(SameItemKey(place));
        if (holders == Taken.constEnd())
            return false;
        const TJournalItem& item = Batch.Items[index];
        return std::any_of(holders->begin(), holders->end(), [&](size_t other) {
            return other != index && Batch.Items[other].Identity == item.Identity;
        });
    }
};

// A place the batch could have put the item: its new name, that name numbered, or a temporary
// name beside it. An item elsewhere was moved there by another batch or by hand.
bool BatchCouldPut(const TJournalItem& item, const QString& place)
{
    return SameItemKey(place) == SameItemKey(item.NewPath) || IsNumberedName(place, item.NewPath)
        || (IsTemporaryPath(place) && InOneFolder(place, item.OldPath));
}

void AddMove(TLocating& locating, size_t index, const QString& where, const QString& found)
{
    const TJournalMove move {where, found};
    locating.Batch.Items[index].Moves.push_back(move);
    locating.Lines += MoveLine(static_cast<int>(index), move);
    locating.Taken[SameItemKey(found)].push_back(index);
}

// Looks for one item; the move the record missed, if any, is added to it and to lines.
void LocateItem(TLocating& locating, size_t index)
{
    TJournalItem& item = locating.Batch.Items[index];
    if (!item.Identity)
        return;
    // An item that keeps its name, or one refused (listed twice), never moves: the item found
    // elsewhere with its identity is the one the batch did move.
    if (item.Moves.empty() && SameItemKey(item.OldPath) == SameItemKey(item.NewPath))
        return;
    const TItemIdentity& identity = *item.Identity;
    const QString where = item.Where();
    // A batch begun after the crash read the item where this one had left it: the disk may show
    // that later batch's moves.
    if (const auto later = locating.Later.constFind(IdentityKey(identity)); later != locating.Later.constEnd()) {
        for (const QString& place : *later) {
            if (SameItemKey(place) == SameItemKey(where))
                return;
        }
        for (const QString& place : *later) {
            if (BatchCouldPut(item, place) && !locating.TakenByOther(place, index)) {
                AddMove(locating, index, where, place);
                return;
            }
        }
        // Where the later batch found it, this batch never put it.
        return;
    }
    if (ItemIdentity::Read(where) == identity) {
        // A move to the new path cut between its link and its unlink left the new name too; a
        // name another item of the batch holds is that item's, also when it is a hard link.
        if (SameItemKey(where) != SameItemKey(item.NewPath) && !locating.TakenByOther(item.NewPath, index)
            && ItemIdentity::RemoveExtraName(item.NewPath, identity))
            ++locating.Recovered.ExtraNamesRemoved;
        return;
    }
    QString found;
    if (ItemIdentity::Read(item.NewPath) == identity)
        found = item.NewPath;
    else
        // A name taken meanwhile gave the item a numbered name the record never saw.
        found = ItemIdentity::FindInFolder(PathPieces::Folder(item.NewPath), identity);
    if (found.isEmpty() || !BatchCouldPut(item, found) || locating.TakenByOther(found, index)) {
        ++locating.Recovered.Lost;
        return;
    }
    AddMove(locating, index, where, found);
}

// A batch stopped inside a circle: the parked item's old name is taken by the item that moved
// in after it, its new name still held by an item that had not moved. Those items, from the one
// at the parked item's new name on to the first whose new name is free, move on as the batch
// would have, the last first. False when the way is held by something the batch did not plan.
bool FinishCircle(TJournalBatch& batch, const TJournalItem& parked, QByteArray& lines)
{
    QHash<QString, size_t> standing;
    for (size_t index = 0; index < batch.Items.size(); ++index) {
        const TJournalItem& item = batch.Items[index];
        if (item.Where() == item.OldPath && item.OldPath != item.NewPath)
            standing.insert(SameItemKey(item.OldPath), index);
    }
    std::vector<size_t> chain;
    for (QString next = parked.NewPath; SafeRename::HoldsName(next);) {
        const auto holder = standing.constFind(SameItemKey(next));
        if (holder == standing.constEnd() || chain.size() >= batch.Items.size())
            return false;
        chain.push_back(*holder);
        next = batch.Items[*holder].NewPath;
    }
    for (auto index = chain.rbegin(); index != chain.rend(); ++index) {
        TJournalItem& item = batch.Items[*index];
        if (!MoveIfSameItem(item.OldPath, item.NewPath, item.Identity).Succeeded)
            return false;
        const TJournalMove move {item.OldPath, item.NewPath};
        item.Moves.push_back(move);
        lines += MoveLine(static_cast<int>(*index), move);
    }
    return true;
}

// A batch stopped while an item was parked for a circle: the item leaves the temporary name for
// its old name, or its new one (after the rest of its circle when needed), or its new one
// numbered, and the move is added as LocateItem does.
void RestoreParked(TJournalBatch& batch, size_t index, QByteArray& lines)
{
    TJournalItem& item = batch.Items[index];
    const QString parked = item.Where();
    if (!IsTemporaryPath(parked) || !SafeRename::HoldsName(parked))
        return;
    if (item.Identity && ItemIdentity::Read(parked) != item.Identity)
        return;
    QString restored;
    for (const QString& name : {item.OldPath, item.NewPath}) {
        if (SafeRename::MoveWithoutReplacing(parked, name).Succeeded) {
            restored = name;
            break;
        }
    }
    if (restored.isEmpty() && FinishCircle(batch, item, lines)
        && SafeRename::MoveWithoutReplacing(parked, item.NewPath).Succeeded)
        restored = item.NewPath;
    if (restored.isEmpty()) {
        const TTargetName name = TargetNameOf(item.NewPath);
        const TMoveOutcome numbered = MoveToFreeTarget(parked, name, FindFreeTarget(name, 1));
        if (!numbered.Moved)
            return;
        restored = numbered.Target;
    }
    const TJournalMove move {parked, restored};
    item.Moves.push_back(move);
    lines += MoveLine(static_cast<int>(index), move);
}

} // namespace

TTargetName TargetNameOf(const QString& path)
{
    const QString name = PathPieces::Name(path);
    return {PathPieces::Folder(path), PathPieces::NameWithoutExtension(name), PathPieces::Extension(name)};
}

TBatchResult MoveCheckedSet(const std::vector<TSetMove>& moves,
                            const std::vector<std::optional<TItemIdentity>>& identities, TTakenTarget taken,
                            TJournalWriter& writer, const TBatchProgress& progress, const TBatchReport& report)
{
    std::vector<QString> fromKeys;
    std::vector<QString> toKeys;
    fromKeys.reserve(moves.size());
    toKeys.reserve(moves.size());
    for (const TSetMove& move : moves) {
        fromKeys.push_back(SameItemKey(move.From));
        toKeys.push_back(SameItemKey(move.To));
    }
    const auto refusal = [&](int index) {
        const std::optional<TItemIdentity>& identity = identities[static_cast<size_t>(index)];
        if (identity) {
            const std::optional<TItemIdentity> standing = ItemIdentity::Read(moves[static_cast<size_t>(index)].From);
            if (standing && *standing != *identity)
                return ReplacedItemReason();
        }
        return QString();
    };
    std::vector<std::optional<TBatchOutcome>> outcomes(moves.size());
    TMoveSetCalls calls;
    calls.Move = [&](int index) -> TMoveOutcome {
        const TSetMove& move = moves[static_cast<size_t>(index)];
        if (const QString refused = refusal(index); !refused.isEmpty())
            return {false, move.To, refused};
        if (taken == TTakenTarget::Numbered)
            return MoveToFreeTarget(move.From, move.Name, {move.To, 0});
        const SafeRename::TMoveResult moved = SafeRename::MoveWithoutReplacing(move.From, move.To);
        return {moved.Succeeded, move.To, moved.Reason};
    };
    calls.Refusal = refusal;
    calls.Moved = [&writer](int index, const QString& from, const QString& to) { writer.Moved(index, from, to); };
    // A move the journal cannot record is the last one: the next item is not begun.
    calls.Progress
        = [&](int done, int total) { return writer.Failure().isEmpty() && (!progress || progress(done, total)); };
    calls.Finished = [&](int index, const TMoveOutcome& outcome) {
        outcomes[static_cast<size_t>(index)] = TBatchOutcome {moves[static_cast<size_t>(index)].From, outcome.Target,
                                                              outcome.Moved, outcome.Reason, index};
        if (report)
            report(*outcomes[static_cast<size_t>(index)]);
    };
    TBatchResult result;
    // An undo's paths name where the batch put each item, which was before the batch moved the
    // folders above it: those folders go back first. A redo's paths name where the items stand.
    const TFolderPaths paths = taken == TTakenTarget::Fails ? TFolderPaths::AfterFolders : TFolderPaths::Now;
    result.Cancelled = !RunMoveSet(moves, OrderMoves(fromKeys, toKeys, paths), calls);
    result.JournalFailure = writer.Failure();
    for (std::optional<TBatchOutcome>& outcome : outcomes) {
        if (outcome)
            result.Items.push_back(std::move(*outcome));
    }
    return result;
}

QString ReplacedItemReason()
{
    return QStringLiteral("別の項目に置き換えられています");
}

SafeRename::TMoveResult MoveIfSameItem(const QString& from, const QString& to,
                                       const std::optional<TItemIdentity>& identity)
{
    if (identity) {
        const std::optional<TItemIdentity> standing = ItemIdentity::Read(from);
        if (standing && *standing != *identity)
            return {false, false, ReplacedItemReason()};
    }
    return SafeRename::MoveWithoutReplacing(from, to);
}

TJournalUndoResult UndoJournalBatch(const TJournal* journal, const TJournalBatch& batch, const TBatchProgress& progress,
                                    const TJournalRefused& refused)
{
    TJournalUndoResult result;
    std::vector<TPlannedMove> planned;
    std::vector<TSetMove> moves;
    std::vector<std::optional<TItemIdentity>> identities;
    for (auto item = batch.Items.rbegin(); item != batch.Items.rend(); ++item) {
        if (!item->Moved())
            continue;
        planned.push_back({item->Where(), item->OldPath});
        moves.push_back({item->Where(), item->OldPath, TargetNameOf(item->OldPath)});
        identities.push_back(item->Identity);
    }
    // Each folder is opened once for the whole undo.
    const FolderMoves::TKeepFoldersOpen openFolders;
    TJournalWriter writer(journal, TJournalKind::Undo, batch.Id, batch.Project, batch.Pattern, refused);
    if (!writer.Begin(planned)) {
        result.Refused = true;
        result.Refusal = writer.Refusal();
        return result;
    }
    // A batch that renumbered in place is undone the same way: each old name is free once the
    // item that took it has gone back to its own.
    result.Moves = MoveCheckedSet(moves, identities, TTakenTarget::Fails, writer, progress);
    // A stopped undo has not undone its batch: the next undo goes on from where it stopped.
    if (result.Moves.Cancelled)
        writer.Stopped();
    writer.End();
    return result;
}

std::vector<TRecoveredBatch> RecoverUnfinishedBatches(const TJournal& journal)
{
    std::vector<TRecoveredBatch> recovered;
    for (const int id : journal.BatchIds()) {
        if (journal.IsClosed(id))
            continue;
        std::optional<TJournalBatch> batch = journal.Batch(id);
        if (!batch || batch->Ended)
            continue;
        TAppendFile file;
        bool busy = false;
        // A batch whose process still runs holds its file.
        if (!file.OpenToAppend(journal.BatchPath(id), busy).isEmpty())
            continue;
        TRecoveredBatch found {std::move(*batch), 0, 0, {}};
        TJournalBatch& record = found.Batch;
        QByteArray lines;
        const TLaterPlaces later = LaterPlaces(journal, id);
        TLocating locating {record, later, lines, found};
        for (size_t index = 0; index < record.Items.size(); ++index) {
            const TJournalItem& item = record.Items[index];
            if (item.Identity)
                locating.Taken[SameItemKey(item.Where())].push_back(index);
        }
        // A batch records every item before its first move. Without that mark either it never
        // began, or its record was cut among its items: then the items it still names are looked
        // for all the same, and the record says it lost the rest.
        for (size_t index = 0; index < record.Items.size(); ++index)
            LocateItem(locating, index);
        if (!record.Ready && !lines.isEmpty()) {
            lines.prepend("L\nR\n");
            record.Incomplete = true;
            record.Ready = true;
        }
        // Once every item is found: a parked item may need the rest of its circle moved.
        if (record.Ready) {
            for (size_t index = 0; index < record.Items.size(); ++index)
                RestoreParked(record, index, lines);
        }
        for (const TJournalItem& item : record.Items) {
            if (IsTemporaryPath(item.Where()) && SafeRename::HoldsName(item.Where()))
                found.Parked << item.Where();
        }
        // What follows the damage (a line cut by the crash) goes: the recovery's lines follow
        // the last sound one, and the damage is reported this once.
        if (!record.Damage.isEmpty())
            file.TruncateTo(record.SoundBytes);
        // An item still under a temporary name keeps the batch unfinished: recovery tries again.
        if (found.Parked.isEmpty()) {
            if (record.Ready && !record.Interrupted)
                lines += "S\n";
            lines += "E\n";
            record.Interrupted = record.Ready;
            record.Ended = true;
        }
        file.Append(lines);
        file.Sync();
        if (record.MovedCount() > 0 || !found.Parked.isEmpty())
            recovered.push_back(std::move(found));
    }
    return recovered;
}
