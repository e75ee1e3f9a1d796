#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <functional>

class TItemList;
class TListQuery;

// The item templates of the pattern editor's two lists. Both draw the selection in the
// button-shadow colour and a line under each item.

// A part: icon (linked or not), type name in grey, template name, the variable name under it
// (or, in grey, "実行時日時" for a date-time part without a value of its own, "撮影日時" or
// "更新日時" for one that takes the item's date), the value at
// the right, and on the item under the pointer its unlink and delete buttons. The item at
// the drop index is filled with the drop colour.
class TPartItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The list's buttons: the unlink button is number 0, the delete button number 1.
    static constexpr int UnlinkButton = 0;
    static constexpr int DeleteButton = 1;
    static QRect UnlinkButtonRect(const QRect& item);
    static QRect DeleteButtonRect(const QRect& item);

    TPartItemDelegate(TItemList* list, std::function<int()> dropIndex);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TItemList* FList;
    std::function<int()> FDropIndex;
};

// A template of the catalogue: icon, type name in grey, name, and under the name a sample
// of what it produces. The name stands right of the widest type name, so that no type name
// is cut (their symbols and Japanese come from wider fallback fonts).
class TTemplateItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TTemplateItemDelegate(QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static constexpr int TypeNameLeft = 39;
    static constexpr int DesignedNameLeft = 116;
    // Where the name and the sample start in an item: at their designed place, or further right.
    int NameLeft(const TListQuery& templates, const QFont& font) const;

    mutable QFont FMeasuredFont;
    mutable int FNameLeft = 0;
};

// The value a template's sample is made with: "サンプル" for a text, the store's run-time
// date and time for a date-time, "1" for a number, nothing otherwise.
QString TemplateSampleValue(int Type);
