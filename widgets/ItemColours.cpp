#include "ItemColours.h"

#include <QPainter>
#include <QPalette>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <cmath>
#include <utility>

namespace {

double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

// The colour a share of the way from one colour to another, on whole channel values.
QColor Between(const QColor& from, const QColor& to, double share)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto channel = [share](int x, int y) { return qRound(x + (y - x) * share); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

bool Readable(const QColor& text, const QColor& background)
{
    return ItemColours::ContrastRatio(text, background) >= ItemColours::MinimumContrast;
}

} // namespace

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
    if (Readable(preferred, background))
        return preferred;
    QColor best = preferred;
    for (const QPalette::ColorRole role :
         {QPalette::Text, QPalette::WindowText, QPalette::HighlightedText, QPalette::BrightText}) {
        const QColor candidate = palette.color(role);
        if (ContrastRatio(candidate, background) > ContrastRatio(best, background))
            best = candidate;
    }
    if (Readable(best, background))
        return best;
    // One of black and white reads on any colour (at 4.58:1 or better).
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

QColor GreyText(const QPalette& palette, const QColor& background, const QColor& text)
{
    const QColor grey = palette.color(QPalette::Disabled, QPalette::Text).toRgb();
    if (Readable(grey, background))
        return grey;
    // The least share of the text colour that reads; the steps are finer than a channel's.
    double unreadable = 0.0;
    double enough = 1.0;
    for (int step = 0; step < 10; ++step) {
        const double middle = (unreadable + enough) / 2;
        if (Readable(Between(grey, text, middle), background))
            enough = middle;
        else
            unreadable = middle;
    }
    const QColor nearer = Between(grey, text, enough);
    return Readable(nearer, background) ? nearer : text.toRgb();
}

double ContrastRatio(const QColor& first, const QColor& second)
{
    double lighter = Luminance(first);
    double darker = Luminance(second);
    if (lighter < darker)
        std::swap(lighter, darker);
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace ItemColours
