// One of TFormPatternEdit's files, split from UnitPatternEdit.cpp by job (they call each other).
// What the pattern editor takes by drag and drop: a part moved within the part list, a
// template inserted from the template list, and a variable of the main window linked to the
// part it is dropped on. Nothing is dropped on the template list, and a drag held over the
// rest of the window scrolls the part list.
#include "ErrorReport.h"
#include "ItemList.h"
#include "LinkRule.h"
#include "ListDrag.h"
#include "ListQuery.h"
#include "PatternTableModel.h"
#include "UnitData.h"
#include "UnitPatternEdit.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {

// The main window's variable list, which the editor knows by name only.
const QString VariableListName = QStringLiteral("ControlListVariable");

} // namespace

void TFormPatternEdit::ControlListPartialDragOver(QDragMoveEvent* event)
{
    bool accept = false;
    DropIndex = -1;
    const ListDrag::TSource source = ListDrag::SourceOf(event->mimeData());
    if (source.IsList())
        DropIndex = ListDrag::ItemIndexAt(ControlListPartial, event->position().toPoint());
    // The dragged variable is the store's current one: the main window keeps it on the
    // variable the drag began with.
    if (source.Name == VariableListName && DropIndex != -1 && DataBase->Variables->CurrentRow() != -1)
        accept = LinkRuleHolds(DataBase->Variables->FieldValue(QStringLiteral("Type")).toLongLong(),
                               PatternTable->Row(DropIndex).Type);
    if (source.Is(ControlListPartial) || source.Is(ControlListTemplate))
        accept = true;
    event->setAccepted(accept);
    DragTarget = ControlListPartial;
    ControlListPartial->viewport()->update();
}

void TFormPatternEdit::ControlListPartialDragDrop(QDropEvent* event)
{
    const ListDrag::TSource source = ListDrag::SourceOf(event->mimeData());
    if (!source.IsList())
        return;
    if (source.Is(ControlListPartial)) {
        const int dragged = ControlListPartial->SelectedIndex();
        if (dragged != -1 && dragged != DropIndex) {
            SelectPart(PatternTable->MoveRow(dragged, DropIndex));
            ShowPartialSample();
            Modified = true;
        }
    } else if (source.Is(ControlListTemplate)) {
        // Before the part under the pointer, or at the end below the last part.
        SelectPart(DropIndex);
        ActionPartialInsExecute();
    } else if (source.Name == VariableListName && DropIndex != -1) {
        // A refused drop can still arrive here; the link rule is asked again.
        SelectPart(DropIndex);
        if (SetPartialVariable())
            Modified = true;
    }
    DropIndex = -1;
    ControlListPartial->viewport()->update();
}

void TFormPatternEdit::ControlListTemplateDragOver(QDragMoveEvent* event)
{
    event->ignore();
    DragTarget = nullptr;
}

void TFormPatternEdit::FormDragOver(QDragMoveEvent* event)
{
    DragScroll(mapToGlobal(event->position().toPoint()));
    event->ignore();
}

// The tool bar and the status bar take no drops, so drags over them arrive here too. The
// enter of a list's drag is taken, since Qt sends the moves only to the widget that took it;
// the moves themselves are refused. Files from the desktop are refused outright.
void TFormPatternEdit::dragEnterEvent(QDragEnterEvent* event)
{
    RunReportingErrors([&] {
        if (!event->mimeData()->hasFormat(QString::fromLatin1(ListDrag::MimeType))) {
            event->ignore();
            return;
        }
        FormDragOver(event);
        event->accept();
    });
}

void TFormPatternEdit::dragMoveEvent(QDragMoveEvent* event)
{
    RunReportingErrors([&] { FormDragOver(event); });
}
