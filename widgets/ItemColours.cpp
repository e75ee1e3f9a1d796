#include "ItemColours.h"

#include <QPainter>
#include <QPalette>
#include <QStyleOptionViewItem>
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
    const auto channel = [share](int a, int b) { return qRound(a + (b - a) * share); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

} // namespace

namespace ItemColours {

QColor Background(const QStyleOptionViewItem& option, bool dropMarked)
{
    if (dropMarked)
        return DropMark;
    return option.palette.color(option.state & QStyle::State_Selected ? QPalette::Dark : QPalette::Base);
}

void PaintBackground(QPainter* painter, const QStyleOptionViewItem& option, bool dropMarked)
{
    if (dropMarked || (option.state & QStyle::State_Selected))
        painter->fillRect(option.rect, Background(option, dropMarked));
}

QColor GreyText(const QPalette& palette, const QColor& background)
{
    const QColor grey = palette.color(QPalette::Disabled, QPalette::Text).toRgb();
    const QColor text = palette.color(QPalette::Text).toRgb();
    const auto readable = [&](const QColor& colour) { return ContrastRatio(colour, background) >= MinimumContrast; };
    if (readable(grey))
        return grey;
    // The least share of the text colour that reads; the steps are finer than a channel's.
    double unreadable = 0.0;
    double enough = 1.0;
    for (int step = 0; step < 10; ++step) {
        const double middle = (unreadable + enough) / 2;
        if (readable(Between(grey, text, middle)))
            enough = middle;
        else
            unreadable = middle;
    }
    const QColor darker = Between(grey, text, enough);
    return readable(darker) ? darker : text;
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
