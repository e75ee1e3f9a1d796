#pragma once

#include "ProjectSnapshot.h"

#include <QUndoCommand>
#include <exception>
#include <functional>

// A change to the project's rows on the window's undo stack. The change has been made when it
// is pushed, so the push's own redo does nothing; every later undo puts the rows before it
// back, every redo those after it, and the store is modified.
class TProjectUndoCommand : public QUndoCommand
{
public:
    // A failure must not pass through QUndoStack: it waits in failure until the stack is back
    // with its caller, who raises it there.
    TProjectUndoCommand(const QString& caption, TProjectSnapshot before, TProjectSnapshot after,
                        std::function<void()> afterRestore, std::exception_ptr& failure);

    void undo() override;
    void redo() override;

private:
    void Restore(const TProjectSnapshot& snapshot);

    TProjectSnapshot FBefore;
    TProjectSnapshot FAfter;
    std::function<void()> FAfterRestore;
    std::exception_ptr& FFailure;
    bool FDoneByChange = true;
};
