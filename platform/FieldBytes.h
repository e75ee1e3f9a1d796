#pragma once

#include <QByteArray>
#include <cstring>

// A field of a tab-separated line escapes backslash, tab, CR and LF. Those are ASCII, and no byte
// of another character's UTF-8 (nor a byte of a name that is not UTF-8, kept as it is) is ASCII:
// the bytes of a path tell whether its field is the path's own bytes, without its text.
namespace FieldBytes {

namespace Detail {

constexpr quint64 Ones = 0x0101010101010101;
constexpr quint64 Highs = 0x8080808080808080;

// Whether any byte of word is below 0x0E or a backslash: the bytes a field may escape, and the
// other control characters below CR, which no path of a batch holds.
inline bool MayNeedEscape(quint64 word)
{
    const quint64 below = (word - Ones * 0x0E) & ~word & Highs;
    const quint64 slash = word ^ (Ones * '\\');
    return (below | ((slash - Ones) & ~slash & Highs)) != 0;
}

inline bool NeedsEscape(char c)
{
    return c == '\\' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace Detail

// The bytes need no escape in a field. Eight are asked at a time: a batch asks of every path.
inline bool ArePlain(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        if (!Detail::MayNeedEscape(word))
            continue;
        for (qsizetype k = i; k < i + 8; ++k) {
            if (Detail::NeedsEscape(data[k]))
                return false;
        }
    }
    for (; i < size; ++i) {
        if (Detail::NeedsEscape(data[i]))
            return false;
    }
    return true;
}

} // namespace FieldBytes
