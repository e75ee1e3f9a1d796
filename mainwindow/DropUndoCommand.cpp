#include "DropUndoCommand.h"

#include "BatchTexts.h"

TDropUndoCommand::TDropUndoCommand(TDropStep step, TAfterMoves afterMoves)
    : QUndoCommand(GetUndoStepText(static_cast<int>(step.Items.size())))
    , FStep(std::move(step))
    , FAfterMoves(std::move(afterMoves))
{ }

void TDropUndoCommand::undo()
{
    FAfterMoves(UndoDropStep(FStep));
}

void TDropUndoCommand::redo()
{
    if (FDoneByDrop) {
        FDoneByDrop = false;
        return;
    }
    FAfterMoves(RedoDropStep(FStep));
}
