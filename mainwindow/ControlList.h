#pragma once

#include <QIcon>
#include <QListView>

// A list drawn from one item template: every item is painted by the list's delegate, and
// each carries a button at its right edge that is visible only while the pointer is over
// the item and that works on click.
class TControlList : public QListView
{
    Q_OBJECT

public:
    static constexpr int ItemHeight = 41;
    static constexpr int ButtonSize = 24;

    explicit TControlList(QWidget* parent = nullptr);

    void SetButton(const QIcon& icon, const QString& hint);
    const QIcon& ButtonIcon() const { return FButtonIcon; }

    // The row under the pointer, -1 when none.
    int HotIndex() const { return FHotIndex; }
    int SelectedIndex() const;
    void SetSelectedIndex(int row);
    // Where the item button of an item with this rectangle stands.
    static QRect ButtonRect(const QRect& itemRect);

Q_SIGNALS:
    // The button of an item was clicked; the item is selected first.
    void ButtonClicked(int row);
    // The pointer entered the list without a button held.
    void PointerEntered();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void SetHotIndex(int row);

    QIcon FButtonIcon;
    QString FButtonHint;
    int FHotIndex = -1;
};
