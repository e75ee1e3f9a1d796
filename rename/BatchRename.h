#pragma once

#include "DropRename.h"
#include "UnitData.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

// Renaming many items after one pattern: every name is composed first, at one moment, then
// the items are moved in order. A batch of one gives what RenameDropped gives.

struct TBatchItem
{
    // The item's path as given.
    QString Source;
    // The planned path: the item's folder and its new name, with " (n)" when needed.
    QString Target;
    // " (n)" was added: the name was taken on disk or planned earlier in the batch.
    bool Numbered = false;

    // For the run, when the target is taken meanwhile: the folder, the composed name's pieces
    // and the number in Target (0 for none).
    QString Folder = {};
    QString Base = {};
    QString Extension = {};
    int Number = 0;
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
// Composition errors and InvalidNameError end it, as in RenameDropped. Changes nothing in the
// store.
TBatchPlan PlanBatch(int rId, const QStringList& sources, const QDateTime& at = {}, const TPlanProgress& progress = {});

struct TBatchOutcome
{
    QString Source;
    // The path the item was given, or was to be given when the move failed.
    QString Target;
    bool Moved = false;
    // The system's reason when the move failed.
    QString Reason;
};

struct TBatchResult
{
    // One per item attempted, in plan order.
    std::vector<TBatchOutcome> Items;
    bool Cancelled = false;
};

// Called before item `done` (0-based) of `total`; returning false stops there: that item and
// the rest stay untouched and the result is Cancelled.
using TBatchProgress = std::function<bool(int done, int total)>;
// Called with each item's outcome as soon as it is known, before the next item is tried.
using TBatchReport = std::function<void(const TBatchOutcome& outcome)>;

// Moves the items in plan order, never replacing: a target taken since planning takes the next
// free number. A failed item keeps the system's reason and the rest go on. The counters end
// advanced once per attempted item, written once, and the store is Modified (a pattern without
// counters writes nothing, as a drop does). DryRun moves nothing and shows the targets; the
// counters advance as the real run's would.
TBatchResult RunBatch(const TBatchPlan& plan, TRenameMode mode = TRenameMode::Move, const TBatchProgress& progress = {},
                      const TBatchReport& report = {});

class TJournalWriter;

// RunBatch recorded in journal: every planned move before the first (none when the journal
// refuses them: then nothing moved and the counters did not advance), each move as it is done,
// and the end, also of a batch cancelled or stopped by an error.
std::optional<TBatchResult> RunJournaledBatch(const TBatchPlan& plan, TJournalWriter& journal,
                                              const TBatchProgress& progress = {}, const TBatchReport& report = {});
