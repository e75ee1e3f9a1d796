#pragma once

#include "FreeTarget.h"
#include "MoveOrder.h"
#include "SafeRename.h"
#include "TemporaryName.h"

#include <vector>

// RunMoveSet for any kind of moves and call-outs: a batch of thousands gives its own, called
// directly for each item rather than through a std::function, and reads each move from its plan
// rather than from a copy.
//
// TMoves: From(index) and To(index), the paths; Name(index), the target's pieces.
// TCalls: Move(index) -> TMoveOutcome; Refusal(index) -> QString; Moved(index, from, to);
// Progress(done, total) -> bool; Begun(index); Finished(index, outcome); AlsoTaken() -> TAlsoTaken.
// Each means what the member of the same name of TMoveSetCalls means, an empty one answering as
// RunMoveSet takes an empty one.
namespace MoveSetRun {

// Why a parked item has no name of its own, and the temporary name it stands under.
inline QString ParkedReason(const QString& reason, const QString& parked)
{
    return QStringLiteral("%1（一時的な名前 %2 のままです）").arg(reason, parked);
}

// Where a parked item goes: its target, else its own name, else its target numbered.
template<typename TMoves, typename TCalls>
TMoveOutcome Unpark(const TMoves& moves, int index, const QString& parked, TCalls& calls)
{
    const QString& from = moves.From(index);
    const QString& to = moves.To(index);
    const SafeRename::TMoveResult toTarget = SafeRename::MoveWithoutReplacing(parked, to);
    if (toTarget.Succeeded) {
        calls.Moved(index, parked, to);
        return {true, to, {}};
    }
    if (SafeRename::MoveWithoutReplacing(parked, from).Succeeded) {
        calls.Moved(index, parked, from);
        return {false, to, toTarget.Reason};
    }
    const TTargetName name = moves.Name(index);
    const TMoveOutcome numbered
        = MoveToFreeTarget(parked, name, FindFreeTarget(name, 1, calls.AlsoTaken()), calls.AlsoTaken());
    if (numbered.Moved)
        calls.Moved(index, parked, numbered.Target);
    if (numbered.Moved)
        return numbered;
    // Left where it is only when no name at all took it: the report says where it is, and the
    // journal keeps the batch unfinished so that recovery gives it a name.
    return {false, to, ParkedReason(toTarget.Reason, parked)};
}

template<typename TMoves, typename TCalls>
bool Run(const TMoves& moves, const std::vector<TMoveStep>& steps, TCalls& calls)
{
    using TKind = TMoveStep::TKind;
    int total = 0;
    for (const TMoveStep& step : steps)
        total += step.Kind != TKind::FromTemporary;
    // At most one item is parked at a time: a circle is done before the next begins.
    int parkedIndex = -1;
    QString parkedPath;
    int done = 0;
    for (const TMoveStep& step : steps) {
        const int index = step.Index;
        if (step.Kind == TKind::FromTemporary) {
            if (parkedIndex == index)
                calls.Finished(index, Unpark(moves, index, parkedPath, calls));
            parkedIndex = -1;
            continue;
        }
        if (!calls.Progress(done, total)) {
            if (parkedIndex >= 0)
                calls.Finished(parkedIndex, Unpark(moves, parkedIndex, parkedPath, calls));
            return false;
        }
        ++done;
        calls.Begun(index);
        const QString& from = moves.From(index);
        if (step.Kind == TKind::Direct) {
            const TMoveOutcome outcome = calls.Move(index);
            if (outcome.Moved && outcome.Target != from)
                calls.Moved(index, from, outcome.Target);
            calls.Finished(index, outcome);
            continue;
        }
        if (const QString refusal = calls.Refusal(index); !refusal.isEmpty()) {
            calls.Finished(index, {false, moves.To(index), refusal});
            continue;
        }
        const TParkOutcome parked = MoveToTemporaryName(from);
        if (!parked.Moved) {
            calls.Finished(index, {false, moves.To(index), parked.Reason});
            continue;
        }
        calls.Moved(index, from, parked.Path);
        parkedIndex = index;
        parkedPath = parked.Path;
    }
    return true;
}

} // namespace MoveSetRun
