#pragma once

#include <QColor>

class QPainter;
class QPalette;
class QStyleOptionViewItem;

// The colours the item templates of the program's lists paint with. An item lies on the
// list's base colour, on the selection's button-shadow colour when selected, or on the drop
// mark while a drag would drop on it (the mark covers the selection). Grey texts stay grey,
// yet readable on each of these.
namespace ItemColours {

// The colour the desktop gives the caption of an inactive window: the drop mark.
inline const QColor DropMark(191, 205, 219);

// The least contrast a text keeps against the background it is drawn on.
constexpr double MinimumContrast = 4.5;

// The background of an item in the state option describes, dropMarked when it carries the
// drop mark.
QColor Background(const QStyleOptionViewItem& option, bool dropMarked);
// Fills the item with its background where that differs from the list's own base.
void PaintBackground(QPainter* painter, const QStyleOptionViewItem& option, bool dropMarked);

// The palette's grey (its disabled text) on background, moved toward the palette's text
// colour only as far as it needs to reach MinimumContrast: a light theme's grey darkens on
// the selection and the drop mark, a dark theme's brightens.
QColor GreyText(const QPalette& palette, const QColor& background);

// The contrast ratio of two colours from their relative luminance, 1 (none) to 21 (black on
// white), as the web's accessibility guidelines measure it.
double ContrastRatio(const QColor& first, const QColor& second);

} // namespace ItemColours
