#pragma once

#include <QIcon>
#include <QStyledItemDelegate>
#include <functional>

class TItemList;

// Paints the items of the main window's two lists from one template each. The background
// shows the selection and the drop mark (ItemColours), drawn under the contents; the list's item button appears on the
// item under the pointer.
class TListItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TListItemDelegate(TItemList* list, QIcon itemIcon, std::function<int()> dropIndex);

    // The delete button at the right edge of an item, the list's only item button.
    static constexpr int DeleteButton = 0;
    static QRect DeleteButtonRect(const QRect& item);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // The item's own texts, in the area right of its icon; grey is the grey that reads on the
    // item's background.
    virtual void PaintContents(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                               const QRect& area, const QColor& grey) const = 0;

    static QVariant Field(const QModelIndex& index, const QString& column);

private:
    TItemList* FList;
    QIcon FItemIcon;
    std::function<int()> FDropIndex;
};

// A pattern: its name, and below it in grey the name it would give the dragged item.
class TPatternItemDelegate : public TListItemDelegate
{
    Q_OBJECT

public:
    TPatternItemDelegate(TItemList* list, std::function<int()> dropIndex, std::function<QString(int rId)> sample);

protected:
    void PaintContents(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                       const QRect& area, const QColor& grey) const override;

private:
    std::function<QString(int rId)> FSample;
};

// A variable: its type name in grey, its name, and below the name its value.
class TVariableItemDelegate : public TListItemDelegate
{
    Q_OBJECT

public:
    TVariableItemDelegate(TItemList* list, std::function<int()> dropIndex);

protected:
    void PaintContents(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                       const QRect& area, const QColor& grey) const override;
};
