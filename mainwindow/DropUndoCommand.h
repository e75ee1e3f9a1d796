#pragma once

#include "DropUndo.h"

#include <QUndoCommand>
#include <exception>
#include <functional>

// A confirmed drop on the window's undo stack. The drop has moved the items already when it is
// pushed, so the push's own redo moves nothing; every later undo and redo moves them and hands
// what happened to the window.
class TDropUndoCommand : public QUndoCommand
{
public:
    using TStepMove = TStepOutcome (*)(TDropStep& step, const TStepJournal& journal, const TBatchProgress& progress);
    // Runs an undo or redo of the step with the window's journal and, for a long one, progress.
    using TRunStep = std::function<TStepOutcome(TStepMove move, TDropStep& step)>;
    using TAfterMoves = std::function<void(const TStepOutcome& outcome)>;

    // A failure must not pass through QUndoStack: it waits in failure until the stack is back
    // with its caller, who raises it there.
    TDropUndoCommand(TDropStep step, TRunStep runStep, TAfterMoves afterMoves, std::exception_ptr& failure);

    void undo() override;
    void redo() override;

private:
    void Run(TStepMove move);
    // Names the step after the items at their old paths (atOldPath) or at their new ones: those
    // the next redo or undo moves.
    void CountItems(bool atOldPath);

    TDropStep FStep;
    TRunStep FRunStep;
    TAfterMoves FAfterMoves;
    std::exception_ptr& FFailure;
    bool FDoneByDrop = true;
};
