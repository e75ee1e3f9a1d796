#include "ListItemDelegates.h"

#include "ImageCatalogue.h"
#include "ItemColours.h"
#include "ItemList.h"
#include "ListQuery.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr int IconSize = 24;
constexpr int Margin = 6;
constexpr int ButtonSize = 24;

// One line of text, elided to the width of rect. Not clipped to the line: the rows are as high
// as the font's lines, and a fallback font's glyph may still reach a pixel beyond.
void DrawElided(QPainter* painter, const QRect& rect, const QString& text, int flags)
{
    painter->drawText(rect, flags | Qt::TextDontClip,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
}

} // namespace

TListItemDelegate::TListItemDelegate(TItemList* list, QIcon itemIcon, std::function<int()> dropIndex)
    : QStyledItemDelegate(list)
    , FList(list)
    , FItemIcon(std::move(itemIcon))
    , FDropIndex(std::move(dropIndex))
{ }

QRect TListItemDelegate::DeleteButtonRect(const QRect& item)
{
    return QRect(item.right() - ButtonSize - 6, item.top() + (item.height() - ButtonSize) / 2, ButtonSize, ButtonSize);
}

QSize TListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), TItemList::RowHeight(option.font));
}

void TListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QRect rect = option.rect;
    const ItemColours::TItemPens pens = ItemColours::Pens(option, index.row() == FDropIndex());
    ItemColours::PaintBackground(painter, option, pens);

    const QRect iconRect(rect.left() + Margin, rect.top() + (rect.height() - IconSize) / 2, IconSize, IconSize);
    FItemIcon.paint(painter, iconRect);

    const bool hot = FList->ButtonShown(DeleteButton, index.row());
    const QRect buttonRect = DeleteButtonRect(rect);
    // Two lines of the font's height, in the middle of the item. The texts keep clear of the
    // button whether it shows or not: nothing moves on hover.
    const int lines = 2 * TItemList::LineHeight(painter->font());
    QRect area(iconRect.right() + Margin, rect.top() + (rect.height() - lines) / 2, 0, lines);
    area.setRight(buttonRect.left() - Margin);
    painter->setPen(pens.Text);
    PaintContents(painter, option, index, area, pens.Grey);

    if (hot)
        FList->Buttons().at(DeleteButton).Icon.paint(painter, buttonRect);
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

QVariant TListItemDelegate::Field(const QModelIndex& index, const QString& column)
{
    const auto* query = qobject_cast<const TListQuery*>(index.model());
    return query ? query->FieldValue(index.row(), column) : QVariant();
}

TPatternItemDelegate::TPatternItemDelegate(TItemList* list, std::function<int()> dropIndex,
                                           std::function<QString(int rId)> sample)
    : TListItemDelegate(list, TImageCatalogue::Instance().Icon(QStringLiteral("Pattern\\Pattern")),
                        std::move(dropIndex))
    , FSample(std::move(sample))
{ }

void TPatternItemDelegate::PaintContents(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index,
                                         const QRect& area, const QColor& grey) const
{
    const QRect top(area.left(), area.top(), area.width(), area.height() / 2);
    const QRect bottom(area.left(), top.bottom() + 1, area.width(), area.height() - top.height());
    DrawElided(painter, top, Field(index, QStringLiteral("Name")).toString(), Qt::AlignLeft | Qt::AlignVCenter);
    painter->setPen(grey);
    DrawElided(painter, bottom, FSample(Field(index, QStringLiteral("rId")).toInt()), Qt::AlignLeft | Qt::AlignVCenter);
}

TVariableItemDelegate::TVariableItemDelegate(TItemList* list, std::function<int()> dropIndex)
    : TListItemDelegate(list, TImageCatalogue::Instance().Icon(QStringLiteral("Variable\\Variable")),
                        std::move(dropIndex))
{ }

void TVariableItemDelegate::PaintContents(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index,
                                          const QRect& area, const QColor& grey) const
{
    // The type names stand in a column as wide as the widest of them, as far as half the item.
    const QFontMetrics metrics = painter->fontMetrics();
    int widest = 0;
    for (int row = 0; row < index.model()->rowCount(); ++row)
        widest = std::max(
            widest,
            metrics.horizontalAdvance(Field(index.model()->index(row, 0), QStringLiteral("TypeName")).toString()));
    const int typeWidth = std::min(widest + 1, area.width() / 2);
    const QRect typeRect(area.left(), area.top(), typeWidth, area.height() / 2);
    const QRect nameRect(typeRect.right() + Margin, area.top(), area.width() - typeWidth - Margin, typeRect.height());
    const QRect dataRect(nameRect.left(), nameRect.bottom() + 1, nameRect.width(), area.height() - nameRect.height());
    DrawElided(painter, nameRect, Field(index, QStringLiteral("Name")).toString(), Qt::AlignLeft | Qt::AlignVCenter);
    DrawElided(painter, dataRect, Field(index, QStringLiteral("Data")).toString(), Qt::AlignLeft | Qt::AlignVCenter);
    painter->setPen(grey);
    DrawElided(painter, typeRect, Field(index, QStringLiteral("TypeName")).toString(),
               Qt::AlignLeft | Qt::AlignVCenter);
}
