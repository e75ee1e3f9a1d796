#pragma once

// A drag of an item of one of a window's own lists, sent as events to the window's handle, so
// Qt routes it as it does a real drag.
#include "ItemList.h"
#include "ListDrag.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace ListDragEvents {

// The centre of a row of list in window coordinates.
inline QPoint RowCenter(const QWidget* window, TItemList* list, int row)
{
    return list->viewport()->mapTo(window, list->visualRect(list->model()->index(row, 0)).center());
}

// The source's item row is pressed (so selected), the drag enters and moves over each point
// (window coordinates), then drops at the last one when drop is set. Returns whether the last
// move was accepted.
inline bool Drag(QWidget* window, TItemList* source, int row, const QList<QPoint>& over, bool drop)
{
    source->SetSelectedIndex(row);
    std::unique_ptr<QMimeData> mime(ListDrag::NewMimeData(source));
    QWindow* handle = window->windowHandle();
    QDragEnterEvent enter(over.constFirst(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    bool accepted = false;
    for (const QPoint& point : over) {
        QDragMoveEvent move(point, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        accepted = move.isAccepted();
    }
    if (drop) {
        QDropEvent release(over.constLast(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &release);
    }
    return accepted;
}

} // namespace ListDragEvents
