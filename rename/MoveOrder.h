#pragma once

#include "FreeTarget.h"

#include <QString>
#include <functional>
#include <vector>

// Moving a set of items whose new names may be names that other items of the same set still
// hold: a batch that renumbers in place, or an undo that gives a whole batch its old names back.
// Every move still never replaces; the order makes the names free in time.

struct TMoveStep
{
    enum class TKind
    {
        // From where the item stands to its target.
        Direct,
        // Parked under a temporary name, to free its own name for the item that waits for it.
        ToTemporary,
        // From the temporary name to its target, once the item it waited for has moved.
        FromTemporary,
    };
    int Index = 0;
    TKind Kind = TKind::Direct;
};

// What the paths of a set say of an item inside a folder the same set moves (a folder and an item
// of its own renamed in one batch). Each item's move stays inside its own folder.
enum class TFolderPaths
{
    // Each path names the item where it stands now (a batch, a redo): an item inside a folder of
    // the set goes before that folder, the deepest first, while its path still holds.
    Now,
    // Each path names the item where it stands once the folders above it are where the set puts
    // them (an undo of such a batch, which moved the inner items first): an item inside a folder
    // the set moves there goes after that folder, the shallowest first.
    AfterFolders,
};

// The order of the moves. An item waits for the item whose current name (its from key) is its
// target (to key), so a chain runs from its free end (b -> c before a -> b), items that wait for
// no one in the order given. A circle of items, each waiting for the next (a swap, a shift in
// which every target is another item's name), parks its first item, moves the others and gives
// the parked one its target last. An item with an empty from key does not move: it waits for
// no one and no one waits for it, and it takes its place in the order given. Items inside folders
// the set moves take their turns as paths says, the others keep theirs. Keys compare as the file
// system tells names apart (SameItemKey). Time and space linear in the items (and in the depth
// of their folders, once per folder).
std::vector<TMoveStep> OrderMoves(const std::vector<QString>& fromKeys, const std::vector<QString>& toKeys,
                                  TFolderPaths paths = TFolderPaths::Now);

struct TSetMove
{
    QString From;
    QString To;
    // The target's pieces, for a numbered name when a parked item finds both its names taken.
    TTargetName Name = {};
};

struct TMoveSetCalls
{
    // The item's move from where it stands to its target, never replacing; the caller may check
    // the item first, or take a numbered name when the target is taken. An item that does not
    // move answers what it is to be reported as.
    std::function<TMoveOutcome(int index)> Move;
    // Why the item must not be parked (another item stands in its place); empty to go on.
    std::function<QString(int index)> Refusal = {};
    // Each move done, to and from a temporary name too: what the journal records.
    std::function<void(int index, const QString& from, const QString& to)> Moved = {};
    // Before each item's first move, with the number of items begun before it; false stops there.
    std::function<bool(int done, int total)> Progress = {};
    // The item whose first move comes next, once the progress said go on.
    std::function<void(int index)> Begun = {};
    // Each item's end as soon as it is known: where it went, or where it was to go and why not.
    std::function<void(int index, const TMoveOutcome& outcome)> Finished = {};
    // Names taken beyond the disk's, for a parked item's numbered name.
    TAlsoTaken AlsoTaken = {};
};

// Runs the steps. A parked item never stays parked: it goes to its target, or back to its own
// name when the target is taken (the item it waited for could not move), or else to its target
// with the next free number. A stop finishes the parked item's way first. False when stopped.
bool RunMoveSet(const std::vector<TSetMove>& moves, const std::vector<TMoveStep>& steps, const TMoveSetCalls& calls);
