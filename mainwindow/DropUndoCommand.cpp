#include "DropUndoCommand.h"

#include "BatchTexts.h"

#include <algorithm>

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
    // Redo moves only the items that went back: its caption counts them.
    CountItems(true);
}

void TDropUndoCommand::redo()
{
    if (FDoneByDrop) {
        FDoneByDrop = false;
        return;
    }
    Run(&RedoDropStep);
    CountItems(false);
}

void TDropUndoCommand::CountItems(bool atOldPath)
{
    const auto count = std::count_if(FStep.Items.cbegin(), FStep.Items.cend(),
                                     [atOldPath](const TDropStepItem& item) { return item.AtOldPath == atOldPath; });
    setText(GetUndoStepText(static_cast<int>(count)));
}

void TDropUndoCommand::Run(TStepMove move)
{
    try {
        FAfterMoves(FRunStep(move, FStep));
    } catch (...) {
        FFailure = std::current_exception();
    }
}
