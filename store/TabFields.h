#pragma once

#include <QString>

// A field of a line of tab-separated fields: backslash, tab, CR and LF are written as \\, \t,
// \r and \n, so that any path fits in one field of one line.
namespace TabFields {

QString Escape(const QString& plain);
// The inverse of Escape; false when the field holds a backslash that starts no escape, whose
// place then goes to badEscape when given.
bool Unescape(const QString& field, QString& text, qsizetype* badEscape = nullptr);

} // namespace TabFields
