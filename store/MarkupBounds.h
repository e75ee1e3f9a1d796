#pragma once

#include <QByteArray>
#include <QString>

// QXmlStreamReader keeps every open element on a stack and checks each attribute against all
// earlier ones of its element, so a small document of deeply nested or attribute-laden tags
// would cost it gigabytes or minutes; and it holds each text or tag whole, decoded to twice
// its bytes. The markup is measured on the bytes before they are parsed. Real documents nest
// 8 deep and have texts of a few hundred bytes; a column's tag may carry 45 attributes and a
// row's values one per integer column (at most TableDocument::MaxColumns); the longest text
// a document may hold (TableDocument::MaxTextLength) takes 256 KiB.
namespace MarkupBounds {

constexpr int MaxDepth = 32;
constexpr int MaxAttributes = 64;
constexpr qsizetype MaxTokenLength = 1024 * 1024;

// Why the bytes may not be parsed: deeper nesting, more attributes in one tag, or a longer
// text, CDATA section, comment or tag than the bounds; a document type declaration (whose
// entities and attribute defaults would grow the document beyond its bytes); or a NUL byte
// (the document is in an encoding the measure cannot read, such as UTF-16). Empty when they may.
QString Refusal(const QByteArray& document);

} // namespace MarkupBounds
