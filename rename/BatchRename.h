#pragma once

#include "DropRename.h"
#include "UnitData.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Renaming many items after one pattern: every name is composed first, at one moment, then
// the items are moved. A name an item of the batch holds is free for another item once the
// holder moves away: the moves are ordered so that it does (b -> c before a -> b), and a circle
// (a swap) parks one item under a temporary name. A batch of one gives what RenameDropped gives.

struct TBatchItem
{
    // The item's path as given.
    QString Source;
    // The planned path: the item's folder and its new name, with " (n)" when needed; the
    // source itself for an item that keeps its name or was given earlier.
    QString Target;
    // " (n)" was added: the name was held by something outside the batch, by an item that keeps
    // its name, or planned earlier in the batch.
    bool Numbered = false;

    // For the run, when the target is taken meanwhile: the folder, the composed name's pieces
    // and the number in Target (0 for none).
    QString Folder = {};
    QString Base = {};
    QString Extension = {};
    int Number = 0;
    // Why the item is not moved at all: the same item was given earlier. Empty for an item to
    // move (a path that names nothing is planned, and fails as the move fails).
    QString Refusal = {};
    // The source's and the target's paths as the file system tells names apart, as the plan
    // keyed them for an item that moves, so that the run orders the moves without keying them
    // again. Empty in a plan made otherwise: the run keys them itself.
    QString SourceKey = {};
    QString TargetKey = {};
    // The source's and the target's paths in the bytes the system names them by, made once by
    // the plan for the run's identities, moves, journal lines and output lines. Empty in a plan
    // made otherwise: each of those makes them itself.
    QByteArray SourceNative = {};
    QByteArray TargetNative = {};
};

struct TBatchPlan
{
    int PatternId = 0;
    QString PatternName;
    // The one moment every name of the batch was composed at.
    QDateTime Moment;
    // In the order given.
    std::vector<TBatchItem> Items;
    // The pattern's counters as they stood when the names were composed.
    std::vector<TDataBase::TCounterValue> Counters;
};

// Called while planning with the number of names composed so far; returning false stops the plan:
// PlanBatch then throws PlanCancelled.
using TPlanProgress = std::function<bool(int done, int total)>;
class PlanCancelled : public std::exception
{
};
// Composes every item's name in the given order, each counter standing where it will when the
// item's turn comes (wrapping as a counter does), at `at` (the current time when invalid).
// Composition errors and InvalidNameError end it, as in RenameDropped. Names are seen as the
// move sees them: a symbolic link holds its name even when it points nowhere, and two paths to
// one folder through a link are one folder. An item whose name comes out as it is keeps it; a
// name held by an item that moves away is free. Changes nothing in the store.
TBatchPlan PlanBatch(int rId, const QStringList& sources, const QDateTime& at = {}, const TPlanProgress& progress = {});

struct TBatchOutcome
{
    QString Source;
    // The path the item was given, or was to be given when the move failed. An item that keeps
    // its name is Moved with its source as target.
    QString Target;
    bool Moved = false;
    // The system's reason when the move failed.
    QString Reason;
    // The item's place in the plan; -1 for a move that is no plan's.
    int Index = -1;
    // Source and Target in the bytes the system names them by, where the plan made them (Target
    // only when it is the planned one); empty otherwise.
    QByteArray SourceNative = {};
    QByteArray TargetNative = {};
};

struct TBatchResult
{
    // One per item attempted, in plan order (Index tells which, when the batch stopped early).
    std::vector<TBatchOutcome> Items;
    bool Cancelled = false;
    // Why the journal stopped recording the batch (a full disk): the batch stopped before its
    // next move (Cancelled, unless every move was done), and its record stays unfinished until
    // recovery finds what moved. Empty while the journal held every move.
    QString JournalFailure = {};
};

// Called before item `done` (0-based) of `total` begins; returning false stops there: that
// item and the rest stay untouched (an item parked for a circle still gets a name of its own)
// and the result is Cancelled.
using TBatchProgress = std::function<bool(int done, int total)>;
// Called with each item's outcome as soon as it is known, before the next item is tried: in
// the order of the moves, which is the plan's unless an item waits for another to leave.
using TBatchReport = std::function<void(const TBatchOutcome& outcome)>;

// Moves the items, never replacing: each after the item of the batch that holds its target,
// a target taken since planning by something else takes the next free number. A failed item
// keeps the system's reason and the rest go on; an item that waited for it takes the next
// free number. The counters end advanced as far as the last item begun in plan order, written
// once, and the store is Modified (a pattern without counters writes nothing, as a drop does).
// DryRun moves nothing and reports the planned targets in the same order, and the system's
// reason for a path that names nothing; the counters advance as the real run's would.
TBatchResult RunBatch(const TBatchPlan& plan, TRenameMode mode = TRenameMode::Move, const TBatchProgress& progress = {},
                      const TBatchReport& report = {});

class TJournalWriter;

// RunBatch recorded in journal: every planned move before the first (none when the journal
// refuses them: then nothing moved and the counters did not advance), each move as it is done,
// and the end, also of a batch cancelled or stopped by an error. A journal that can no longer
// be written stops the batch before its next move, with JournalFailure.
std::optional<TBatchResult> RunJournaledBatch(const TBatchPlan& plan, TJournalWriter& journal,
                                              const TBatchProgress& progress = {}, const TBatchReport& report = {});
