#include "DropUndoCommand.h"

#include "BatchTexts.h"

TDropUndoCommand::TDropUndoCommand(TDropStep step, TRunStep runStep, TAfterMoves afterMoves,
                                   std::exception_ptr& failure)
    : QUndoCommand(GetUndoStepText(static_cast<int>(step.Items.size())))
    , FStep(std::move(step))
    , FRunStep(std::move(runStep))
    , FAfterMoves(std::move(afterMoves))
    , FFailure(failure)
{ }

void TDropUndoCommand::undo()
{
    Run(&UndoDropStep);
}

void TDropUndoCommand::redo()
{
    if (FDoneByDrop) {
        FDoneByDrop = false;
        return;
    }
    Run(&RedoDropStep);
}

void TDropUndoCommand::Run(TStepMove move)
{
    try {
        FAfterMoves(FRunStep(move, FStep));
    } catch (...) {
        FFailure = std::current_exception();
    }
}
