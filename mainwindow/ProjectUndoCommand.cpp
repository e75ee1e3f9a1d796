#include "ProjectUndoCommand.h"

#include "UnitData.h"

TProjectUndoCommand::TProjectUndoCommand(const QString& caption, TProjectSnapshot before, TProjectSnapshot after,
                                         std::function<void()> afterRestore, std::exception_ptr& failure)
    : QUndoCommand(caption)
    , FBefore(std::move(before))
    , FAfter(std::move(after))
    , FAfterRestore(std::move(afterRestore))
    , FFailure(failure)
{ }

void TProjectUndoCommand::undo()
{
    Restore(FBefore);
}

void TProjectUndoCommand::redo()
{
    if (FDoneByChange) {
        FDoneByChange = false;
        return;
    }
    Restore(FAfter);
}

void TProjectUndoCommand::Restore(const TProjectSnapshot& snapshot)
{
    try {
        snapshot.Restore(DataBase->Connection());
        DataBase->Modified = true;
        FAfterRestore();
    } catch (...) {
        FFailure = std::current_exception();
    }
}
