#pragma once

#include <QObject>
#include <QStringList>

class QPoint;
class QWidget;

// What the drop target asks of the window it serves. The main window is the only one; the
// target knows it through this, so it needs none of the window's own members.
class IDropSite
{
public:
    virtual ~IDropSite() = default;
    // Items entered the window: they take the place of anything the window held, and the
    // samples show the first of them from here on, wherever the pointer is.
    virtual void DragEntered() = 0;
    // Marks what lies under a screen point while items are dragged over the window.
    virtual void DragMovedTo(const QPoint& screenPos) = 0;
    // The drag ended (left or dropped): samples drop what they showed for the drag.
    virtual void DragEnded() = 0;
    // A drop of the current Items() completed.
    virtual void ItemsDropped() = 0;
    // The item of a drag the samples show: the one that comes first in the batch's order.
    virtual QString SampleItem(const QStringList& items) = 0;
};

// Makes the main window and its children one target for items dragged in from the desktop.
// The local files of a drag are its items; the first in the batch's order (the site's
// SampleItem) becomes the store's SourceFileName as soon as the drag enters, so every
// pattern's sample shows the name this item would get; moves mark the pattern under the
// pointer; a drop hands over to the window's FileDrop. The effect reported to the drag source
// is always copy (none when the source offers no copy). Drags of the program's own lists pass
// through untouched.
class TDropTarget : public QObject
{
    Q_OBJECT

public:
    // window is watched and owns the target; site is told of the drag's moves and the drop.
    TDropTarget(QWidget* window, IDropSite* site);

    // Drag events reach the nearest widget that accepts drops: each such child is watched too.
    void Watch(QWidget* widget);
    bool Dragging() const { return FDragging; }
    // The local files of the last drag that had any, in the drag's order; the one the site
    // names is the store's SourceFileName. Kept after the drop, as SourceFileName is.
    const QStringList& Items() const { return FItems; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Filter(QObject* watched, QEvent* event);
    void StopDragging();

    IDropSite* FSite;
    bool FDragging = false;
    QStringList FItems;
};
