#include "MoveOrder.h"

#include "SafeRename.h"
#include "TemporaryName.h"

#include <QHash>

std::vector<TMoveStep> OrderMoves(const std::vector<QString>& fromKeys, const std::vector<QString>& toKeys)
{
    using TKind = TMoveStep::TKind;
    const int count = static_cast<int>(fromKeys.size());
    QHash<QString, int> holders;
    holders.reserve(count);
    for (int index = 0; index < count; ++index) {
        if (!fromKeys[static_cast<size_t>(index)].isEmpty())
            holders.insert(fromKeys[static_cast<size_t>(index)], index);
    }
    // The item each one waits for; -1 for none. An item whose target is its own name in another
    // case (a name only the case changes on Windows) waits for no one.
    std::vector<int> waitsFor(static_cast<size_t>(count), -1);
    for (int index = 0; index < count; ++index) {
        const auto holder = holders.constFind(toKeys[static_cast<size_t>(index)]);
        if (!fromKeys[static_cast<size_t>(index)].isEmpty() && holder != holders.constEnd() && *holder != index)
            waitsFor[static_cast<size_t>(index)] = *holder;
    }

    enum : char
    {
        Unseen,
        OnPath,
        Placed
    };
    std::vector<char> state(static_cast<size_t>(count), Unseen);
    std::vector<TMoveStep> steps;
    steps.reserve(static_cast<size_t>(count));
    std::vector<int> path;
    for (int first = 0; first < count; ++first) {
        if (state[static_cast<size_t>(first)] != Unseen)
            continue;
        // Follows the waits from this item to one that waits for no one, for an item already
        // placed, or back onto this walk: a circle.
        path.clear();
        int next = first;
        while (next >= 0 && state[static_cast<size_t>(next)] == Unseen) {
            state[static_cast<size_t>(next)] = OnPath;
            path.push_back(next);
            next = waitsFor[static_cast<size_t>(next)];
        }
        size_t chainEnd = path.size();
        if (next >= 0 && state[static_cast<size_t>(next)] == OnPath) {
            size_t start = path.size() - 1;
            while (path[start] != next)
                --start;
            steps.push_back({next, TKind::ToTemporary});
            for (size_t k = path.size() - 1; k > start; --k)
                steps.push_back({path[k], TKind::Direct});
            steps.push_back({next, TKind::FromTemporary});
            chainEnd = start;
        }
        for (size_t k = chainEnd; k > 0; --k)
            steps.push_back({path[k - 1], TKind::Direct});
        for (const int index : path)
            state[static_cast<size_t>(index)] = Placed;
    }
    return steps;
}

namespace {

// Where a parked item goes: its target, else its own name, else its target numbered.
TMoveOutcome Unpark(const TSetMove& move, const QString& parked, int index, const TMoveSetCalls& calls)
{
    const auto moved = [&](const QString& to) {
        if (calls.Moved)
            calls.Moved(index, parked, to);
    };
    const SafeRename::TMoveResult toTarget = SafeRename::MoveWithoutReplacing(parked, move.To);
    if (toTarget.Succeeded) {
        moved(move.To);
        return {true, move.To, {}};
    }
    if (SafeRename::MoveWithoutReplacing(parked, move.From).Succeeded) {
        moved(move.From);
        return {false, move.To, toTarget.Reason};
    }
    const TMoveOutcome numbered
        = MoveToFreeTarget(parked, move.Name, FindFreeTarget(move.Name, 1, calls.AlsoTaken), calls.AlsoTaken);
    if (numbered.Moved)
        moved(numbered.Target);
    // Left where it is only when no name at all took it; the journal's recovery knows the name.
    return numbered.Moved ? numbered : TMoveOutcome {false, move.To, toTarget.Reason};
}

} // namespace

bool RunMoveSet(const std::vector<TSetMove>& moves, const std::vector<TMoveStep>& steps, const TMoveSetCalls& calls)
{
    using TKind = TMoveStep::TKind;
    int total = 0;
    for (const TMoveStep& step : steps)
        total += step.Kind != TKind::FromTemporary;
    const auto finish = [&](int index, const TMoveOutcome& outcome) {
        if (calls.Finished)
            calls.Finished(index, outcome);
    };
    // At most one item is parked at a time: a circle is done before the next begins.
    int parkedIndex = -1;
    QString parkedPath;
    int done = 0;
    for (const TMoveStep& step : steps) {
        const TSetMove& move = moves[static_cast<size_t>(step.Index)];
        if (step.Kind == TKind::FromTemporary) {
            if (parkedIndex == step.Index)
                finish(step.Index, Unpark(move, parkedPath, step.Index, calls));
            parkedIndex = -1;
            continue;
        }
        if (calls.Progress && !calls.Progress(done, total)) {
            if (parkedIndex >= 0)
                finish(parkedIndex, Unpark(moves[static_cast<size_t>(parkedIndex)], parkedPath, parkedIndex, calls));
            return false;
        }
        ++done;
        if (calls.Begun)
            calls.Begun(step.Index);
        if (step.Kind == TKind::Direct) {
            const TMoveOutcome outcome = calls.Move(step.Index);
            if (outcome.Moved && outcome.Target != move.From && calls.Moved)
                calls.Moved(step.Index, move.From, outcome.Target);
            finish(step.Index, outcome);
            continue;
        }
        if (const QString refusal = calls.Refusal ? calls.Refusal(step.Index) : QString(); !refusal.isEmpty()) {
            finish(step.Index, {false, move.To, refusal});
            continue;
        }
        const TParkOutcome parked = MoveToTemporaryName(move.From);
        if (!parked.Moved) {
            finish(step.Index, {false, move.To, parked.Reason});
            continue;
        }
        if (calls.Moved)
            calls.Moved(step.Index, move.From, parked.Path);
        parkedIndex = step.Index;
        parkedPath = parked.Path;
    }
    return true;
}
