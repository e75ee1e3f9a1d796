#include "JournalUndo.h"

#include "AppendFile.h"
#include "FolderMoves.h"
#include "PathPieces.h"
#include "SystemPath.h"
#include "TabFields.h"
#include "TemporaryName.h"

#include <QHash>

namespace {

// Appends what recovery found to the batch's file and ends it.
QByteArray MoveLine(int index, const TJournalMove& move)
{
    return "M\t" + QByteArray::number(index) + '\t' + SystemPath::ToNative(TabFields::Escape(move.From)) + '\t'
        + SystemPath::ToNative(TabFields::Escape(move.To)) + '\n';
}

// Looks for one item; the move the record missed, if any, is added to it and to lines.
void LocateItem(TJournalItem& item, int index, QByteArray& lines, TRecoveredBatch& recovered)
{
    if (!item.Identity)
        return;
    const TItemIdentity& identity = *item.Identity;
    const QString where = item.Where();
    QString found;
    if (ItemIdentity::Read(where) == identity) {
        // A move to the new path cut between its link and its unlink left the new name too.
        if (where != item.NewPath && ItemIdentity::RemoveExtraName(item.NewPath, identity))
            ++recovered.ExtraNamesRemoved;
        return;
    }
    if (ItemIdentity::Read(item.NewPath) == identity)
        found = item.NewPath;
    else
        // A name taken meanwhile gave the item a numbered name the record never saw.
        found = ItemIdentity::FindInFolder(PathPieces::Folder(item.NewPath), identity);
    if (found.isEmpty()) {
        ++recovered.Lost;
        return;
    }
    const TJournalMove move {where, found};
    // Moved by link and unlink but cut before the unlink: both names hold it, the new one wins.
    if (ItemIdentity::Read(where) == identity)
        ItemIdentity::RemoveExtraName(where, identity);
    item.Moves.push_back(move);
    lines += MoveLine(index, move);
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
    calls.Progress = progress;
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
        TRecoveredBatch found {std::move(*batch), 0, 0};
        QByteArray lines;
        // Before Ready no item has moved: the batch never began.
        if (found.Batch.Ready) {
            for (size_t index = 0; index < found.Batch.Items.size(); ++index)
                LocateItem(found.Batch.Items[index], static_cast<int>(index), lines, found);
            // Once every item is found: a parked item may need the rest of its circle moved.
            for (size_t index = 0; index < found.Batch.Items.size(); ++index)
                RestoreParked(found.Batch, index, lines);
        }
        // What follows the damage (a line cut by the crash) goes: the recovery's lines follow
        // the last sound one, and the damage is reported this once.
        if (!found.Batch.Damage.isEmpty())
            file.TruncateTo(found.Batch.SoundBytes);
        file.Append(lines + "E\n");
        file.Sync();
        found.Batch.Ended = true;
        if (found.Batch.MovedCount() > 0)
            recovered.push_back(std::move(found));
    }
    return recovered;
}
