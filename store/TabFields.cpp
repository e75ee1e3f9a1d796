#include "TabFields.h"

#include <algorithm>

namespace TabFields {

QString Escape(const QString& plain)
{
    // Most fields hold nothing to escape; a renaming batch writes thousands of them.
    // Tab, LF and CR all lie at or below CR: one comparison passes nearly every character.
    if (std::none_of(plain.cbegin(), plain.cend(),
                     [](QChar c) { return c == u'\\' || (c <= u'\r' && (c == u'\t' || c == u'\r' || c == u'\n')); }))
        return plain;
    QString text;
    for (const QChar c : plain) {
        switch (c.unicode()) {
        case u'\\':
            text += QStringLiteral("\\\\");
            break;
        case u'\t':
            text += QStringLiteral("\\t");
            break;
        case u'\r':
            text += QStringLiteral("\\r");
            break;
        case u'\n':
            text += QStringLiteral("\\n");
            break;
        default:
            text += c;
        }
    }
    return text;
}

bool Unescape(const QString& field, QString& text, qsizetype* badEscape)
{
    text.clear();
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != u'\\') {
            text += field[i];
            continue;
        }
        if (badEscape)
            *badEscape = i;
        if (++i == field.size())
            return false;
        switch (field[i].unicode()) {
        case u'\\':
            text += u'\\';
            break;
        case u't':
            text += u'\t';
            break;
        case u'r':
            text += u'\r';
            break;
        case u'n':
            text += u'\n';
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace TabFields
