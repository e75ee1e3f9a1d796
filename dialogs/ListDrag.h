#pragma once

#include <QPoint>
#include <QString>
#include <QtGlobal>

class QMimeData;
class TItemList;

// Drags of items between the program's own lists. The drag data names the list the drag
// began in; a drop handler reads its source from there (a drag sent by a test, or one that
// another process started, has no QDrag source to ask).
namespace ListDrag {

// The drag data's type: drags of this type never carry files.
inline constexpr char MimeType[] = "application/x-tarvolin-list-item";

// The distance the pointer must move before a drag starts, and between two scroll steps.
inline constexpr int Threshold = 5;

QMimeData* NewMimeData(const TItemList* list);

// The list a drag came from, as far as its data tells.
struct TSource
{
    // The list's object name ("ControlListVariable"); empty when the drag is not from one
    // of this process's lists.
    QString Name;
    quintptr Key = 0;

    bool IsList() const { return Key != 0; }
    bool Is(const TItemList* list) const;
};
TSource SourceOf(const QMimeData* mime);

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
