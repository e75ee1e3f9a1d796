#pragma once

#include <QIcon>
#include <QListView>
#include <QPoint>
#include <functional>
#include <vector>

// A list whose items are drawn from one item template by its delegate, 41 pixels high or as
// high as two lines of its font need, with
// buttons inside the items that show only on the item under the pointer and work on click.
// While it has the keyboard focus it wears a focus frame inside its edge, also when
// it holds no item or none is selected, and its delegate shows the selection stronger.
// The list knows where each button stands and when it shows; the delegate paints it.
class TItemList : public QListView
{
    Q_OBJECT

public:
    // The designed height of an item, which a larger font makes taller.
    static constexpr int ItemHeight = 41;
    // The height of one line of an item's text in font, from the font's metrics and the ink of
    // the Japanese and the underscore its fallback fonts draw (which reach further than many
    // Latin fonts' own metrics say).
    static int LineHeight(const QFont& font);
    // The height of an item of two lines of text in font: ItemHeight, or more for a large font.
    static int RowHeight(const QFont& font);

    struct TItemButton
    {
        QIcon Icon;
        QString Hint; // tooltip, "|", status-bar text
        std::function<QRect(const QRect& item)> Place;
        // Whether the item of a row has the button at all (it still shows only while hot).
        std::function<bool(int row)> Has;
    };

    explicit TItemList(QWidget* parent = nullptr);

    // Returns the button's number for ButtonClicked.
    int AddButton(TItemButton button);
    const std::vector<TItemButton>& Buttons() const { return FButtons; }
    // Whether button shows on the item of row, and where.
    bool ButtonShown(int button, int row) const;
    QRect ButtonRect(int button, const QRect& item) const { return FButtons.at(button).Place(item); }

    // The row under the pointer, -1 when none.
    int HotIndex() const { return FHotIndex; }
    int SelectedIndex() const;
    // -1 (or any row outside the list) clears the selection.
    void SetSelectedIndex(int row);

    // Begins a drag of this list from the last press: it becomes a real drag (a QDrag with
    // this list as its source) once the pointer, still held, has moved beyond the threshold.
    void BeginDrag();
    // A drag was begun and waits for the pointer to move beyond the threshold.
    bool DragPending() const { return FDragPending; }
    // Drags of the program's own lists over this list go to these handlers; without them
    // the list takes no drops. Other drags are left to whoever watches the viewport.
    void SetDragHandlers(std::function<void(QDragMoveEvent*)> dragOver, std::function<void(QDropEvent*)> dragDrop);

Q_SIGNALS:
    // A shown button was clicked; its item was selected first.
    void ButtonClicked(int button, int row);
    void EnterPressed();
    void DeletePressed();
    // The mouse went down on the list (not on an item button); onItem tells whether on an item.
    void Pressed(bool onItem);
    void PointerMoved();
    void Released();
    // The pointer entered the list without a button held.
    void PointerEntered();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SetHotIndex(int row);
    // A drag of the program's own lists, and this list has handlers for it.
    bool TakesDrag(const QDropEvent* event) const;
    // The shown button at a point of the viewport, -1 for none.
    int ButtonAt(const QPoint& point) const;

    std::vector<TItemButton> FButtons;
    int FHotIndex = -1;
    QPoint FPressPos;
    bool FDragPending = false;
    std::function<void(QDragMoveEvent*)> FDragOver;
    std::function<void(QDropEvent*)> FDragDrop;
};
