#pragma once

#include <QObject>

class QWidget;
class TFormMain;

// Makes the main window and its children one target for items dragged in from the desktop.
// The first local file of a drag becomes the store's SourceFileName as soon as the drag
// enters, so every pattern's sample shows the name this item would get; moves mark the
// pattern under the pointer; a drop hands over to the window's FileDrop. The effect reported
// to the drag source is always copy (none when the source offers no copy). Drags of the
// program's own lists pass through untouched.
class TDropTarget : public QObject
{
    Q_OBJECT

public:
    explicit TDropTarget(TFormMain* AForm);

    // Drag events reach the nearest widget that accepts drops: each such child is watched too.
    void Watch(QWidget* widget);
    bool Dragging() const { return FDragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Filter(QObject* watched, QEvent* event);

    TFormMain* FForm;
    bool FDragging = false;
};
