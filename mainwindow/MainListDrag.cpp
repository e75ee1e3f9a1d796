// Reordering patterns and variables by dragging an item within its own list; a list's drag
// held over the rest of the window scrolls the list it last passed over.
#include "ItemList.h"
#include "ListDrag.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QDragMoveEvent>
#include <QDropEvent>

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
}

void TFormMain::ListDragDrop(TItemList* list, void (TDataBase::*orderMove)(int, int), int sourceId, int destId,
                             QDropEvent* event)
{
    if (!ListDrag::SourceOf(event->mimeData()).Is(list))
        return;
    event->acceptProposedAction();
    // Below the last item DropIndex is -1 and the item marked last is the destination.
    if (list->SelectedIndex() != DropIndex)
        (DataBase->*orderMove)(sourceId, destId);
    DropIndex = -1;
    list->viewport()->update();
}

void TFormMain::ControlListPatternsDragOver(QDragMoveEvent* event)
{
    ListDragOver(ControlListPatterns, DataBase->Renames, QStringLiteral("rId"), DropRenameId, event);
}

void TFormMain::ControlListPatternsDragDrop(QDropEvent* event)
{
    ListDragDrop(ControlListPatterns, &TDataBase::RenamesOrderMove, SelectedRenameId, DropRenameId, event);
}

void TFormMain::ControlListVariableDragOver(QDragMoveEvent* event)
{
    ListDragOver(ControlListVariable, DataBase->Variables, QStringLiteral("vId"), DropVariableId, event);
}

void TFormMain::ControlListVariableDragDrop(QDropEvent* event)
{
    ListDragDrop(ControlListVariable, &TDataBase::VariableOrderMove, SelectedVariableId, DropVariableId, event);
}

void TFormMain::FormDragOver(QDragMoveEvent* event)
{
    DragScroll(mapToGlobal(event->position().toPoint()));
    event->ignore();
}

// Files never get here: the drop target takes them first. The tool bars and the status bar
// take no drops, so drags over them arrive here too. The enter is taken, since Qt sends the
// moves only to the widget that took it; the moves themselves are refused.
void TFormMain::dragEnterEvent(QDragEnterEvent* event)
{
    FormDragOver(event);
    event->accept();
}

void TFormMain::dragMoveEvent(QDragMoveEvent* event)
{
    FormDragOver(event);
}
