#pragma once

#include "ListDragData.h"

#include <QPoint>

class TItemList;

// The drop position within a list; the drag's data and its source are in ListDragData.h, which
// the list itself uses without knowing of the drag state below.
namespace ListDrag {

// The first item, from index 0, whose rectangle (in the list's viewport coordinates)
// contains point; -1 when none does. Left and top edges are inside, right and bottom not.
int ItemIndexAt(const TItemList* list, const QPoint& point);

} // namespace ListDrag

// The drag state a window keeps for its lists: which list the drag is over (to scroll it),
// where the last scroll step was taken and which item is marked as the drop target. Both
// windows hold one and attach their lists to it.
class TListDragState
{
public:
    // A press on an item armed a drag that the next pointer move begins.
    bool DragFlag = false;
    // The list a drag is passing over, for scrolling; none when no drag is over a list.
    TItemList* DragTarget = nullptr;
    // The pointer position, in DragTarget's viewport coordinates, at the last scroll step.
    QPoint DragPrevPos;
    // The item marked as the drop target, -1 for none.
    int DropIndex = -1;

    void ResetDrag();
    // Scrolls DragTarget one line when the pointer (a screen position) is above or below it
    // and has moved more than the threshold since the last step.
    void DragScroll(const QPoint& pointer);
    // The press, move, release and enter handling of a list that starts drags.
    void AttachList(TItemList* list);
};
