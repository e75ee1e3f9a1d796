#include "ItemColours.h"

#include "ReadableGrey.h"

#include <QPainter>
#include <QPalette>
#include <QStyleOptionViewItem>
#include <QWidget>

using ReadableGrey::Between;
using ReadableGrey::IsReadable;

namespace ItemColours {

QColor DropMark(const QPalette& palette)
{
    return Between(palette.color(QPalette::Base), palette.color(QPalette::Highlight), 0.4);
}

bool ListFocused(const QStyleOptionViewItem& option)
{
    return option.widget && option.widget->hasFocus();
}

TItemPens Pens(const QStyleOptionViewItem& option, bool dropMarked)
{
    const QPalette& palette = option.palette;
    TItemPens pens;
    QColor preferred = palette.color(QPalette::Text);
    if (dropMarked) {
        pens.Background = DropMark(palette);
        pens.Filled = true;
    } else if (option.state & QStyle::State_Selected) {
        pens.Filled = true;
        // The focused list shows its selection in the highlight, the other one in the quieter
        // button shadow: the user sees which list the keys act on.
        if (ListFocused(option)) {
            pens.Background = palette.color(QPalette::Highlight);
            preferred = palette.color(QPalette::HighlightedText);
        } else {
            pens.Background = palette.color(QPalette::Dark);
        }
    } else {
        pens.Background = palette.color(QPalette::Base);
    }
    pens.Text = ReadableText(palette, preferred, pens.Background);
    pens.Grey = GreyText(palette, pens.Background, pens.Text);
    return pens;
}

void PaintBackground(QPainter* painter, const QStyleOptionViewItem& option, const TItemPens& pens)
{
    if (pens.Filled)
        painter->fillRect(option.rect, pens.Background);
}

QColor ReadableText(const QPalette& palette, const QColor& preferred, const QColor& background)
{
    if (IsReadable(preferred, background))
        return preferred;
    QColor best = preferred;
    for (const QPalette::ColorRole role :
         {QPalette::Text, QPalette::WindowText, QPalette::HighlightedText, QPalette::BrightText}) {
        const QColor candidate = palette.color(role);
        if (ContrastRatio(candidate, background) > ContrastRatio(best, background))
            best = candidate;
    }
    if (IsReadable(best, background))
        return best;
    // One of black and white reads on any colour (at 4.58:1 or better).
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

QColor GreyText(const QPalette& palette, const QColor& background, const QColor& text)
{
    return ReadableGrey::On(palette.color(QPalette::Disabled, QPalette::Text), background, text);
}

double ContrastRatio(const QColor& first, const QColor& second)
{
    return ReadableGrey::ContrastRatio(first, second);
}

} // namespace ItemColours
