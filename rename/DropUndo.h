#pragma once

#include "BatchRename.h"
#include "DropRename.h"
#include "FreeTarget.h"
#include "ItemIdentity.h"
#include "Journal.h"
#include "UnitData.h"

#include <QString>
#include <optional>
#include <vector>

// A confirmed drop as the window's undo keeps it: the items it moved, and where the pattern's
// counters stood before and after it. Undoing gives the items their old names back and puts
// the counters back; redoing gives them the drop's names again and advances the counters again.

struct TDropStepItem
{
    QString OldPath;
    // The name the drop gave it; a redo that finds it taken moves on to the next free number
    // and keeps that one.
    QString NewPath;
    // The composed name's pieces, for that next free number.
    TTargetName Name;
    // Where the item stands as far as the step knows: one that could not go back keeps its new
    // name, and a redo leaves it there.
    bool AtOldPath = false;
    // The item's identity: an undo or redo moves only the item that was renamed, never another
    // put at its name since. None: not checked.
    std::optional<TItemIdentity> Identity = {};
};

struct TDropStep
{
    // In the order the drop moved them.
    std::vector<TDropStepItem> Items;
    std::vector<TDataBase::TCounterValue> CountersBefore;
    std::vector<TDataBase::TCounterValue> CountersAfter;
    // The drop's batch in the journal; 0 when it was not recorded.
    int JournalId = 0;
    QString PatternName = {};
};

// The step of a drop from what it moved; the counters after are read from the store. Items
// that did not move are not in it; a step without items is not worth keeping.
TDropStep SingleDropStep(const QString& source, const TRenameResult& result,
                         const std::vector<TDataBase::TCounterValue>& countersBefore, int rId, int journalId = 0);
// identities: one per planned item (the journal writer's), or empty.
TDropStep BatchDropStep(const TBatchPlan& plan, const TBatchResult& result,
                        const std::vector<std::optional<TItemIdentity>>& identities = {}, int journalId = 0);

struct TStepOutcome
{
    // The journal could not be written and the call-out did not choose to go on: nothing moved
    // and the counters stayed.
    bool Refused = false;
    QString Refusal;
    // One per item attempted: Source where it stood, Target where it was to go.
    TBatchResult Moves;
    // Redo only: the items whose new name was taken meanwhile, with the numbered name they got.
    std::vector<TBatchOutcome> Numbered;
};

// Where an undo or redo is recorded: no journal records nothing.
struct TStepJournal
{
    const TJournal* Journal = nullptr;
    // The project open now.
    QString Project = {};
    TJournalRefused Refused = {};
};

// Moves every item at its new name back to its old one, last first, never replacing; an item
// whose old name is taken, which is gone, or in whose place another item stands, stays where
// it is. The counters go back to their values before the drop and the store is Modified. The
// progress may stop it before an item: the rest keep their new names.
TStepOutcome UndoDropStep(TDropStep& step, const TStepJournal& journal = {}, const TBatchProgress& progress = {});
// Moves every item given back its old name to its new name again, first first, taking the next
// free number when the new name is taken, and only the item that was renamed. The counters go
// to their values after the drop and the store is Modified.
TStepOutcome RedoDropStep(TDropStep& step, const TStepJournal& journal = {}, const TBatchProgress& progress = {});
