#pragma once

#include <QString>
#include <vector>

// Conversions of the characters of a name, and where its characters as a person sees them
// (grapheme clusters) begin and end. Qt's own tables, so the Windows build gives the same.
namespace CharacterForms {

// Full-width letters, digits and signs (U+FF01 to U+FF5E) and the ideographic space (U+3000)
// made their ASCII selves.
QString HalfWidthAscii(const QString& text);
// Half-width katakana and their signs made full-width; a half-width voiced or semi-voiced mark
// joins the kana before it where Unicode has the joined kana, else it stands full-width alone.
QString FullWidthKatakana(const QString& text);
QString HiraganaToKatakana(const QString& text);
QString KatakanaToHiragana(const QString& text);
// The first letter of every word in upper case; the rest stays as it is.
QString WordCapitals(const QString& text);

// The offsets where each character a person sees ends, in order; the last is text.size().
std::vector<qsizetype> CharacterEnds(const QString& text);

} // namespace CharacterForms
