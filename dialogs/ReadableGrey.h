#pragma once

#include <QColor>

// Grey texts that stay readable on whatever the theme puts under them.
namespace ReadableGrey {

// The least contrast a text keeps against the background it is drawn on.
constexpr double MinimumContrast = 4.5;

// The contrast ratio of two colours from their relative luminance, 1 (none) to 21 (black on
// white), as the web's accessibility guidelines measure it.
double ContrastRatio(const QColor& first, const QColor& second);

// The colour a share of the way from one colour to another, on whole channel values.
QColor Between(const QColor& from, const QColor& to, double share);

// text reads on background: their contrast is at least MinimumContrast.
bool IsReadable(const QColor& text, const QColor& background);

// grey on background, moved toward text only as far as it needs to reach MinimumContrast:
// a light theme's grey darkens, a dark theme's brightens; text itself when even that does not
// read.
QColor On(const QColor& grey, const QColor& background, const QColor& text);

} // namespace ReadableGrey
