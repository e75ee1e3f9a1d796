#include "FileNameCharacters.h"

#include <algorithm>

namespace FileNameCharacters {

bool IsRefused(QChar c)
{
    if (c.unicode() < 0x20)
        return true;
    switch (c.unicode()) {
    case u'"':
    case u'*':
    case u'/':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'\\':
    case u'|':
        return true;
    default:
        return false;
    }
}

bool Passes(const QString& text)
{
    return std::none_of(text.begin(), text.end(), IsRefused);
}

} // namespace FileNameCharacters
