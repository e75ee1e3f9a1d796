// Reordering patterns and variables by dragging an item within its own list; a list's drag
// held over the rest of the window scrolls the list it last passed over.
#include "ErrorReport.h"
#include "ItemList.h"
#include "ListDrag.h"
#include "ProjectSteps.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QStatusBar>
#include <QToolBar>

void TFormMain::ListDragOver(TItemList* list, const TListQuery* query, const QString& key, int& destId,
                             QDragMoveEvent* event)
{
    DropIndex = -1;
    const bool own = ListDrag::SourceOf(event->mimeData()).Is(list);
    if (own) {
        DropIndex = ListDrag::ItemIndexAt(list, event->position().toPoint());
        if (DropIndex != -1)
            destId = query->FieldValue(DropIndex, key).toInt();
    }
    event->setAccepted(own);
    DragTarget = list;
    list->viewport()->update();
    ShowDragHint(list->viewport()->mapTo(this, event->position().toPoint()));
}

void TFormMain::ListDragDrop(TItemList* list, void (TDataBase::*orderMove)(int, int), const QString& stepCaption,
                             int sourceId, int destId, QDropEvent* event)
{
    if (!ListDrag::SourceOf(event->mimeData()).Is(list))
        return;
    event->acceptProposedAction();
    // Below the last item DropIndex is -1 and the item marked last is the destination.
    if (list->SelectedIndex() != DropIndex)
        ProjectSteps->Record(stepCaption, [&] { (DataBase->*orderMove)(sourceId, destId); });
    DropIndex = -1;
    list->viewport()->update();
}

void TFormMain::ControlListPatternsDragOver(QDragMoveEvent* event)
{
    ListDragOver(ControlListPatterns, DataBase->Renames, QStringLiteral("rId"), DropRenameId, event);
}

void TFormMain::ControlListPatternsDragDrop(QDropEvent* event)
{
    ListDragDrop(ControlListPatterns, &TDataBase::RenamesOrderMove, ProjectStepText::PatternOrder, SelectedRenameId,
                 DropRenameId, event);
}

void TFormMain::ControlListVariableDragOver(QDragMoveEvent* event)
{
    ListDragOver(ControlListVariable, DataBase->Variables, QStringLiteral("vId"), DropVariableId, event);
}

void TFormMain::ControlListVariableDragDrop(QDropEvent* event)
{
    ListDragDrop(ControlListVariable, &TDataBase::VariableOrderMove, ProjectStepText::VariableOrder, SelectedVariableId,
                 DropVariableId, event);
}

bool TFormMain::ScrollsOnDrag(const QWidget* widget) const
{
    const auto within = [widget](const QWidget* part) { return part == widget || part->isAncestorOf(widget); };
    return !widget || within(statusBar()) || within(ActionToolBarPatterns);
}

void TFormMain::ShowDragHint(const QPoint& point)
{
    QWidget* control = childAt(point);
    while (control && control != this && control->statusTip().isEmpty())
        control = control->parentWidget();
    // Every pointer move of a drag comes here: the bar is redrawn only when its text changes.
    const QString tip = control ? control->statusTip() : QString();
    if (statusBar()->currentMessage() != tip)
        statusBar()->showMessage(tip);
}

void TFormMain::FormDragOver(QDragMoveEvent* event)
{
    const QPoint point = event->position().toPoint();
    ShowDragHint(point);
    if (ScrollsOnDrag(childAt(point)))
        DragScroll(mapToGlobal(point));
    event->ignore();
}

// Files never get here: the drop target takes them first. No other widget of the window
// takes drops, so a list's drag over any of them arrives here; only the window itself, the
// status bar and the pattern tool bar scroll. The enter is taken, since Qt sends the moves
// only to the widget that took it; the moves themselves are refused.
void TFormMain::dragEnterEvent(QDragEnterEvent* event)
{
    RunReportingErrors([&] { FormDragOver(event); });
    event->accept();
}

void TFormMain::dragMoveEvent(QDragMoveEvent* event)
{
    RunReportingErrors([&] { FormDragOver(event); });
}
