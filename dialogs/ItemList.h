#pragma once

#include <QIcon>
#include <QListView>
#include <functional>
#include <vector>

// A list whose items are drawn from one item template by its delegate, 41 pixels high, with
// buttons inside the items that show only on the item under the pointer and work on click.
// The list knows where each button stands and when it shows; the delegate paints it.
class TItemList : public QListView
{
    Q_OBJECT

public:
    static constexpr int ItemHeight = 41;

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

Q_SIGNALS:
    // A shown button was clicked; its item was selected first.
    void ButtonClicked(int button, int row);
    void EnterPressed();
    void DeletePressed();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void SetHotIndex(int row);
    // The shown button at a point of the viewport, -1 for none.
    int ButtonAt(const QPoint& point) const;

    std::vector<TItemButton> FButtons;
    int FHotIndex = -1;
};
