#pragma once

#include "DropUndo.h"

#include <QUndoCommand>
#include <functional>

// A confirmed drop on the window's undo stack. The drop has moved the items already when it is
// pushed, so the push's own redo moves nothing; every later undo and redo moves them and hands
// what happened to the window.
class TDropUndoCommand : public QUndoCommand
{
public:
    using TAfterMoves = std::function<void(const TStepOutcome& outcome)>;

    TDropUndoCommand(TDropStep step, TAfterMoves afterMoves);

    void undo() override;
    void redo() override;

private:
    TDropStep FStep;
    TAfterMoves FAfterMoves;
    bool FDoneByDrop = true;
};
