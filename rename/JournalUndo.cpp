#include "JournalUndo.h"

#include "AppendFile.h"
#include "FolderMoves.h"
#include "PathPieces.h"
#include "SystemPath.h"
#include "TabFields.h"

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

} // namespace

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
    std::vector<const TJournalItem*> items;
    std::vector<TPlannedMove> moves;
    for (auto item = batch.Items.rbegin(); item != batch.Items.rend(); ++item) {
        if (!item->Moved())
            continue;
        items.push_back(&*item);
        moves.push_back({item->Where(), item->OldPath});
    }
    // Each folder is opened once for the whole undo.
    const FolderMoves::TKeepFoldersOpen openFolders;
    TJournalWriter writer(journal, TJournalKind::Undo, batch.Id, batch.Project, batch.Pattern, refused);
    if (!writer.Begin(moves)) {
        result.Refused = true;
        result.Refusal = writer.Refusal();
        return result;
    }
    const int total = static_cast<int>(items.size());
    for (int index = 0; index < total; ++index) {
        if (progress && !progress(index, total)) {
            result.Moves.Cancelled = true;
            break;
        }
        const TJournalItem& item = *items[static_cast<size_t>(index)];
        const TPlannedMove& move = moves[static_cast<size_t>(index)];
        const SafeRename::TMoveResult moved = MoveIfSameItem(move.OldPath, move.NewPath, item.Identity);
        if (moved.Succeeded)
            writer.Moved(index, move.OldPath, move.NewPath);
        result.Moves.Items.push_back({move.OldPath, move.NewPath, moved.Succeeded, moved.Reason});
    }
    writer.End();
    return result;
}

std::vector<TRecoveredBatch> RecoverUnfinishedBatches(const TJournal& journal)
{
    std::vector<TRecoveredBatch> recovered;
    for (const int id : journal.BatchIds()) {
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
