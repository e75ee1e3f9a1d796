#include "ListDrag.h"

#include "ErrorReport.h"
#include "ItemList.h"

#include <QLineF>
#include <QScrollBar>

namespace ListDrag {

int ItemIndexAt(const TItemList* list, const QPoint& point)
{
    // Items do not overlap, so the item the view finds under the point is the first one whose
    // rectangle holds it (left and top edges inside, right and bottom outside). Asking the
    // view keeps a drag over a long list from walking every item on each move.
    const QModelIndex index = list->indexAt(point);
    if (!index.isValid())
        return -1;
    const QRect rect = list->visualRect(index);
    const bool inside = point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y()
        && point.y() < rect.y() + rect.height();
    return inside ? index.row() : -1;
}

} // namespace ListDrag

void TListDragState::ResetDrag()
{
    DragFlag = false;
    DragTarget = nullptr;
    DragPrevPos = QPoint(0, 0);
}

void TListDragState::DragScroll(const QPoint& pointer)
{
    if (!DragTarget)
        return;
    const QPoint p = DragTarget->viewport()->mapFromGlobal(pointer);
    const bool moved = QLineF(DragPrevPos, p).length() > ListDrag::Threshold;
    QAbstractSlider::SliderAction step = QAbstractSlider::SliderNoAction;
    if (p.y() <= 0 && moved)
        step = QAbstractSlider::SliderSingleStepSub;
    else if (p.y() > DragTarget->viewport()->height() && moved)
        step = QAbstractSlider::SliderSingleStepAdd;
    if (step == QAbstractSlider::SliderNoAction)
        return;
    DragPrevPos = p;
    DragTarget->verticalScrollBar()->triggerAction(step);
}

void TListDragState::AttachList(TItemList* list)
{
    QObject::connect(list, &TItemList::Pressed, list, [this](bool onItem) {
        RunReportingErrors([&] {
            ResetDrag();
            DragFlag = onItem;
        });
    });
    QObject::connect(list, &TItemList::PointerMoved, list, [this, list] {
        RunReportingErrors([&] {
            if (!DragFlag)
                return;
            list->BeginDrag();
            ResetDrag();
        });
    });
    QObject::connect(list, &TItemList::Released, list, [this] { RunReportingErrors([this] { ResetDrag(); }); });
    QObject::connect(list, &TItemList::PointerEntered, list, [this, list] {
        RunReportingErrors([&] {
            DropIndex = -1;
            list->viewport()->update();
        });
    });
}
