#include "ReadableGrey.h"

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

} // namespace

namespace ReadableGrey {

QColor Between(const QColor& from, const QColor& to, double share)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto channel = [share](int x, int y) { return qRound(x + (y - x) * share); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

bool IsReadable(const QColor& text, const QColor& background)
{
    return ContrastRatio(text, background) >= MinimumContrast;
}

double ContrastRatio(const QColor& first, const QColor& second)
{
    double lighter = Luminance(first);
    double darker = Luminance(second);
    if (lighter < darker)
        std::swap(lighter, darker);
    return (lighter + 0.05) / (darker + 0.05);
}

QColor On(const QColor& grey, const QColor& background, const QColor& text)
{
    if (IsReadable(grey, background))
        return grey.toRgb();
    // The least share of the text colour that reads; the steps are finer than a channel's.
    double unreadable = 0.0;
    double enough = 1.0;
    for (int step = 0; step < 10; ++step) {
        const double middle = (unreadable + enough) / 2;
        if (IsReadable(Between(grey, text, middle), background))
            enough = middle;
        else
            unreadable = middle;
    }
    const QColor nearer = Between(grey, text, enough);
    return IsReadable(nearer, background) ? nearer : text.toRgb();
}

} // namespace ReadableGrey
