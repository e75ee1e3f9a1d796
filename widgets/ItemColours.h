#pragma once

#include "ReadableGrey.h"

#include <QColor>

class QPainter;
class QPalette;
class QStyleOptionViewItem;

// The colours the item templates of the program's lists paint with, all taken from the list's
// palette, so that a dark or a high-contrast theme gives items of its own colours. An item lies
// on the list's base colour; when selected, on the palette's highlight while its list has the
// keyboard focus, else on the button-shadow colour; while a drag would drop on it, on the drop
// mark, which covers the selection. Every text is checked against the background it lands on
// and changed only when it would not read there; grey texts stay grey, yet readable.
namespace ItemColours {

// The least contrast a text keeps against the background it is drawn on.
constexpr double MinimumContrast = ReadableGrey::MinimumContrast;

struct TItemPens
{
    QColor Background;
    // The item's own texts, and the grey of its secondary ones (samples, type names).
    QColor Text;
    QColor Grey;
    // Whether the background differs from the list's base and must be filled.
    bool Filled = false;
};

// The drop mark of a palette: its highlight, lightened (or, in a dark theme, darkened) toward
// the base, so the marked item stands out without hiding its texts.
QColor DropMark(const QPalette& palette);

// Whether the list an item belongs to (the option's widget) has the keyboard focus.
bool ListFocused(const QStyleOptionViewItem& option);

// The background and the pens of an item in the state option describes, dropMarked when it
// carries the drop mark.
TItemPens Pens(const QStyleOptionViewItem& option, bool dropMarked);
// Fills the item with the background of pens where that differs from the list's own base.
void PaintBackground(QPainter* painter, const QStyleOptionViewItem& option, const TItemPens& pens);

// preferred when it reads on background; else whichever of the palette's text colours reads
// best there; else black or white.
QColor ReadableText(const QPalette& palette, const QColor& preferred, const QColor& background);

// The palette's grey (its disabled text) on background, moved toward text only as far as it
// needs to reach MinimumContrast: a light theme's grey darkens on the selection and the drop
// mark, a dark theme's brightens.
QColor GreyText(const QPalette& palette, const QColor& background, const QColor& text);

// The contrast ratio of two colours from their relative luminance, 1 (none) to 21 (black on
// white), as the web's accessibility guidelines measure it.
double ContrastRatio(const QColor& first, const QColor& second);

} // namespace ItemColours
