// Items dragged in from the desktop: marking the pattern under the pointer, scrolling the
// list, and the rename or open on release; the rename itself is DropRenamer's work. One of
// TFormMain's files (with UnitMain.cpp, MainListDrag.cpp...): one class split by job, so its
// files call each other.
#include "BatchTexts.h"
#include "DropTarget.h"
#include "ItemList.h"
#include "ListDrag.h"
#include "PathPieces.h"
#include "ProjectSteps.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QUndoStack>
#include <utility>

void TFormMain::SetControlListIndex(const QPoint& pt)
{
    TItemList* list = ControlListPatterns;
    if (list->rect().contains(list->mapFromGlobal(pt))) {
        // Below the last item nothing is marked anew: the item marked last stays marked.
        const int index = ListDrag::ItemIndexAt(list, list->viewport()->mapFromGlobal(pt));
        if (index != -1) {
            DropIndex = index;
            DropRenameId = DataBase->Renames->FieldValue(index, QStringLiteral("rId")).toInt();
        }
        list->viewport()->update();
        DragTarget = list;
    } else {
        // The item marked last stays marked: a drop elsewhere in the window still uses it.
        DragScroll(pt);
    }
}

void TFormMain::FileDrop()
{
    ResetDrag();
    // A pattern editor's work goes on the stack before the drop's step.
    ProjectSteps->RecordPending();
    const QStringList items = DropTarget->Items();
    const bool several = items.size() > 1;
    const QString source = DataBase->SourceFileName;
    // Only a lone project file opens; among several items it is renamed like the others.
    if (!several && PathPieces::Extension(source).compare(QStringLiteral(".tvx"), Qt::CaseInsensitive) == 0) {
        // A drop has no file dialog to back out of: the question itself offers Cancel.
        if (!SaveChangesQuery())
            return;
        OpenDialog.FileName = source;
        OpenDialog.InitialDir = PathPieces::Folder(source);
        FileOpen1Accept();
        return;
    }
    if (DropIndex == -1)
        return;
    ControlListPatterns->SetSelectedIndex(DropIndex);
    ControlListPatterns->viewport()->repaint();
    FRenamer->renameWithSelectedPattern(items);
}

void TFormMain::StepUndoStack(void (QUndoStack::*move)())
{
    // Ctrl+Z right after a pattern editor applied takes back that work first.
    ProjectSteps->RecordPending();
    const bool undo = move == &QUndoStack::undo;
    const QString step = undo ? UndoStack->undoText() : UndoStack->redoText();
    const int before = UndoStack->index();
    FRenamer->forgetStepOutcome();
    (UndoStack->*move)();
    if (FStepFailure)
        std::rethrow_exception(std::exchange(FStepFailure, nullptr));
    ProjectSteps->Rebase();
    // A drop's step tells what it moved; a step of the project's rows is named as on the stack.
    if (const std::optional<TStepOutcome>& outcome = FRenamer->stepOutcome()) {
        if (!outcome->Refused)
            SetStatusNote(undo ? GetUndoneNote(outcome->Moves) : GetRedoneNote(outcome->Moves));
    } else if (UndoStack->index() != before) {
        SetStatusNote(undo ? GetProjectStepUndoneNote(step) : GetProjectStepRedoneNote(step));
    }
}

void TFormMain::DragEntered()
{
    // Dragged items take the place of the held ones, and are asked of the system anew. The
    // repaint below comes after the drop target has made the first dragged item the samples'
    // item.
    ClearHeldItems();
    FRenamer->forgetOrdering();
    // A drag that enters over the variable list would otherwise leave the samples of the
    // previous item until the pointer reaches the pattern list.
    if (ControlListPatterns)
        ControlListPatterns->viewport()->update();
}

void TFormMain::DragMovedTo(const QPoint& screenPos)
{
    ShowDragHint(mapFromGlobal(screenPos));
    SetControlListIndex(screenPos);
}

void TFormMain::DragEnded()
{
    // The samples drop the count of further items they showed during the drag.
    if (ControlListPatterns)
        ControlListPatterns->viewport()->update();
}

QString TFormMain::SampleItem(const QStringList& items)
{
    return FRenamer->sampleItem(items);
}

QString TFormMain::SampleItem(const QStringList& items, const TPlanProgress& progress)
{
    return FRenamer->sampleItem(items, progress);
}

TItemOrder TFormMain::BatchOrder() const
{
    return FRenamer->batchOrder();
}

QWidget* TFormMain::boxParent()
{
    return this;
}

int TFormMain::selectedPattern() const
{
    return SelectedRenameId;
}

QUndoStack* TFormMain::undoStack()
{
    return UndoStack;
}

TProjectSteps& TFormMain::projectSteps()
{
    return *ProjectSteps;
}

std::exception_ptr& TFormMain::stepFailure()
{
    return FStepFailure;
}

const TJournal* TFormMain::journal() const
{
    return &Journal;
}

QString TFormMain::projectFile() const
{
    return SaveDialog.FileName;
}

void TFormMain::setStatusNote(const QString& text)
{
    SetStatusNote(text);
}

void TFormMain::refreshLists()
{
    RefreshLists();
}
