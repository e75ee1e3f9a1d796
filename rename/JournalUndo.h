#pragma once

#include "BatchRename.h"
#include "ItemIdentity.h"
#include "Journal.h"
#include "MoveOrder.h"
#include "SafeRename.h"

#include <optional>

// Moving items back after the journal, only when the item found is the one that was moved.

// The reason an item is not moved: another item stands at its name now.
QString ReplacedItemReason();

// Moves from to to without replacing, when the item at from is the one with that identity
// (no identity: the move is not checked).
SafeRename::TMoveResult MoveIfSameItem(const QString& from, const QString& to,
                                       const std::optional<TItemIdentity>& identity);

// What an undo or redo does when an item's target is taken by something that is not one of
// its own items.
enum class TTakenTarget
{
    // The item stays where it is (an undo: its old name is someone else's now).
    Fails,
    // It takes the next free number (a redo, as the batch did).
    Numbered,
};

// Moves the items of an undo or redo as one set: an item whose target another of them holds
// waits for it to leave, and a circle (a swap undone) parks one item under a temporary name.
// Each item is moved only when the item at its From is the one with its identity (one per
// move, or none). Each move is recorded in writer; each outcome is reported as soon as it is
// known. One outcome per item attempted, in the order of moves, with Index its place there.
TBatchResult MoveCheckedSet(const std::vector<TSetMove>& moves,
                            const std::vector<std::optional<TItemIdentity>>& identities, TTakenTarget taken,
                            TJournalWriter& writer, const TBatchProgress& progress, const TBatchReport& report = {});

// The pieces of a path's own name, for a numbered name beside it.
TTargetName TargetNameOf(const QString& path);

struct TJournalUndoResult
{
    // The journal could not be written and the call-out did not choose to go on: nothing moved.
    bool Refused = false;
    QString Refusal;
    // One per moved item of the batch attempted, last first: Source where it stood, Target its
    // old path.
    TBatchResult Moves;
};

// Gives every item the batch moved its old path back, last first, never replacing, and only
// when the item where the journal says it stands is the one the batch moved. Recorded in the
// journal (when given) as an undo of the batch.
TJournalUndoResult UndoJournalBatch(const TJournal* journal, const TJournalBatch& batch,
                                    const TBatchProgress& progress = {}, const TJournalRefused& refused = {});

struct TRecoveredBatch
{
    // As recorded after recovery: each item's moves up to where it was found; ended.
    TJournalBatch Batch;
    // Names removed that a cut move had left on an item that kept its other name.
    int ExtraNamesRemoved = 0;
    // Items with an identity that were found nowhere the batch could have put them.
    int Lost = 0;
    // Items left under a temporary name that no name of theirs would take: the batch stays
    // unfinished, and the next recovery tries again.
    QStringList Parked;
};

// Finds the batches whose end is not recorded and whose process is gone (a crash, a kill, a
// power loss) and looks for each of their items: where the record says, at its new path, or by
// its identity in its new path's folder under a name the batch could have given it. A later
// batch that recorded the item tells where this one left it, whatever the disk shows now. Items
// that never move (a name kept, an item listed twice) are not looked for. An item found under a
// temporary name (parked for a circle when the batch stopped) goes back to its old name, or
// when that is taken to its new one, after the items of its circle that had not moved yet have
// taken theirs; numbered only when something the batch did not plan holds the way. An item
// found under both its names (a move cut between the new name's link and the old name's unlink)
// keeps the one the record says and loses the other, once both are checked to be the item and
// no other item of the batch is recorded under that name. What was found is recorded and the
// batch ends as interrupted, unless an item stays parked. A record cut among its items is
// marked incomplete when the items it still names had moved. Batches in which nothing had moved
// are ended and not returned.
std::vector<TRecoveredBatch> RecoverUnfinishedBatches(const TJournal& journal);
