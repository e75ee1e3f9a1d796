#include "PatternItemDelegates.h"

#include "ImageCatalogue.h"
#include "ItemColours.h"
#include "ItemList.h"
#include "ListQuery.h"
#include "NameSteps.h"
#include "PartialSample.h"
#include "PatternTableModel.h"
#include "StoreErrors.h"
#include "TypeCodes.h"
#include "UnitData.h"
#include "ValueText.h"

#include <QPainter>
#include <algorithm>

namespace {

// Draws one line of text from the top of rect, elided to its width. Not clipped below: a
// fallback font (Japanese text) may reach further below the base line than the list's own.
void DrawText(QPainter* painter, QRect rect, const QString& text, int flags = Qt::AlignLeft | Qt::AlignTop)
{
    if (rect.width() <= 0)
        return;
    const QFontMetrics metrics = painter->fontMetrics();
    rect.setHeight(metrics.height());
    painter->drawText(rect, flags | Qt::TextDontClip, metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

// The text line at (x, y) of an item, up to right.
QRect Line(const QRect& item, int x, int y, int right)
{
    return QRect(item.left() + x, item.top() + y, right - item.left() - x, 1);
}

void PaintBottomLine(QPainter* painter, const QStyleOptionViewItem& option)
{
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
}

// The steps a source-name part carries, in a few words; the reason when they cannot be read.
QString StepsSummary(const QString& data)
{
    try {
        return NameSteps::Summary(NameSteps::Read(data));
    } catch (const TNameStepError& error) {
        return error.Message;
    }
}

} // namespace

QRect TPartItemDelegate::UnlinkButtonRect(const QRect& item)
{
    return QRect(item.left() + 101, item.top() + 12, 25, 25);
}

QRect TPartItemDelegate::DeleteButtonRect(const QRect& item)
{
    return QRect(item.right() - 24, item.top(), 25, item.height());
}

TPartItemDelegate::TPartItemDelegate(TItemList* list, std::function<int()> dropIndex)
    : QStyledItemDelegate(list)
    , FList(list)
    , FDropIndex(std::move(dropIndex))
{ }

QSize TPartItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), TItemList::RowHeight(option.font));
}

void TPartItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const TPatternTableModel*>(index.model());
    if (!model)
        return;
    const TPatternRow& part = model->Row(index.row());
    const QRect item = option.rect;
    painter->save();
    const ItemColours::TItemPens pens = ItemColours::Pens(option, index.row() == FDropIndex());
    ItemColours::PaintBackground(painter, option, pens);
    const QColor& grey = pens.Grey;

    const TImageCatalogue& images = TImageCatalogue::Instance();
    images.Icon(part.IsLinked() ? QStringLiteral("LinkedVariable") : QStringLiteral("Partial\\Partial"))
        .paint(painter, QRect(item.left() + 8, item.top() + 8, 25, 25));

    const QRect deleteRect = DeleteButtonRect(item);
    const QRect unlinkRect = UnlinkButtonRect(item);
    const QColor& text = pens.Text;
    painter->setPen(grey);
    DrawText(painter, Line(item, 39, 4, item.left() + 130), part.TypeName);
    // An unlinked date-time part without a date of its own names, in grey, what it stands for;
    // a source-name part, its steps.
    const bool standIn = part.Type == TypeCodes::DateTime && !part.IsLinked()
        && (part.Data.isEmpty() || ValueText::IsItemDate(part.Data));
    const bool steps = part.Type == TypeCodes::SourceName && !part.Data.isEmpty();
    painter->setPen(standIn || steps ? grey : text);
    // The second line stands below the first as far as the font's line needs.
    const int second = std::max(20, 4 + TItemList::LineHeight(painter->font()));
    DrawText(painter, Line(item, 131, second, deleteRect.left() - 4),
             steps                     ? StepsSummary(part.Data)
                 : !standIn            ? part.vName
                 : part.Data.isEmpty() ? QStringLiteral("実行時日時")
                                       : part.Data);
    painter->setPen(text);
    DrawText(painter, Line(item, 132, 4, item.left() + 259), part.tName);
    DrawText(painter, Line(item, 261, 4, deleteRect.left() - 4), PartPiece(*DataBase, part),
             Qt::AlignRight | Qt::AlignTop);

    if (FList->ButtonShown(UnlinkButton, index.row()))
        FList->Buttons().at(UnlinkButton).Icon.paint(painter, unlinkRect);
    if (FList->ButtonShown(DeleteButton, index.row()))
        FList->Buttons().at(DeleteButton).Icon.paint(painter, deleteRect);
    PaintBottomLine(painter, option);
    painter->restore();
}

QString TemplateSampleValue(int Type)
{
    switch (Type) {
    case TypeCodes::Text:
        return QStringLiteral("サンプル");
    case TypeCodes::DateTime:
        return ValueText::WriteDateTime(DataBase->DateTime);
    case TypeCodes::Number:
        return QStringLiteral("1");
    default:
        return QString();
    }
}

TTemplateItemDelegate::TTemplateItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{ }

QSize TTemplateItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), TItemList::RowHeight(option.font));
}

int TTemplateItemDelegate::NameLeft(const TListQuery& templates, const QFont& font) const
{
    // The catalogue is fixed: its type names are measured once for each font.
    if (FNameLeft == 0 || font != FMeasuredFont) {
        const QFontMetrics metrics(font);
        int widest = 0;
        for (int row = 0; row < templates.rowCount(); ++row)
            widest = std::max(
                widest, metrics.horizontalAdvance(templates.FieldValue(row, QStringLiteral("TypeName")).toString()));
        FNameLeft = std::max(DesignedNameLeft, TypeNameLeft + widest + 4);
        FMeasuredFont = font;
    }
    return FNameLeft;
}

void TTemplateItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* templates = qobject_cast<const TListQuery*>(index.model());
    if (!templates)
        return;
    const int row = index.row();
    const int type = templates->FieldValue(row, QStringLiteral("Type")).toInt();
    TPatternRow sample;
    sample.Type = type;
    sample.Format = templates->FieldValue(row, QStringLiteral("Format")).toString();
    sample.Data = TemplateSampleValue(type);

    const QRect item = option.rect;
    painter->save();
    const ItemColours::TItemPens pens = ItemColours::Pens(option, false);
    ItemColours::PaintBackground(painter, option, pens);
    TImageCatalogue::Instance()
        .Icon(QStringLiteral("Partial\\Partial"))
        .paint(painter, QRect(item.left() + 8, item.top() + 8, 25, 25));
    const int nameLeft = NameLeft(*templates, painter->font());
    painter->setPen(pens.Grey);
    DrawText(painter, Line(item, TypeNameLeft, 4, item.left() + nameLeft - 2),
             templates->FieldValue(row, QStringLiteral("TypeName")).toString());
    painter->setPen(pens.Text);
    DrawText(painter, Line(item, nameLeft, 4, item.right() - 4),
             templates->FieldValue(row, QStringLiteral("Name")).toString());
    DrawText(painter, Line(item, nameLeft, std::max(21, 4 + TItemList::LineHeight(painter->font())), item.right() - 4),
             PartPiece(*DataBase, sample));
    PaintBottomLine(painter, option);
    painter->restore();
}
