#include "MarkupBounds.h"

#include <algorithm>
#include <string_view>

namespace {

using Bytes = std::string_view;

// Past the first marker from the start of rest, or the end when there is none.
size_t Past(Bytes rest, size_t from, Bytes marker)
{
    const size_t found = rest.find(marker, from);
    return found == Bytes::npos ? rest.size() : found + marker.size();
}

// The tag starting at rest[0] == '<', up to its '>' outside quoted values.
struct Tag
{
    size_t Length = 0; // past the '>'
    int Attributes = 0; // each attribute has one '=' outside quotes
    bool Closing = false;
    bool Empty = false;
};

Tag ReadTag(Bytes rest)
{
    Tag tag;
    tag.Closing = rest.size() > 1 && rest[1] == '/';
    char quote = 0;
    size_t i = 1;
    for (; i < rest.size(); ++i) {
        const char c = rest[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '=') {
            ++tag.Attributes;
        } else if (c == '>') {
            tag.Empty = rest[i - 1] == '/';
            break;
        }
    }
    tag.Length = i + 1;
    return tag;
}

} // namespace

namespace MarkupBounds {

QString Refusal(const QByteArray& document)
{
    // Markup characters are single bytes only in encodings that agree with ASCII; one that
    // does not (UTF-16, UTF-32) has NUL bytes around the '<' of the root element.
    if (document.contains('\0'))
        return QStringLiteral("a NUL byte in the document");
    const QString tooLong = QStringLiteral("a text or tag longer than %1 bytes").arg(MaxTokenLength);
    const QString tooManyAttributes = QStringLiteral("more than %1 attributes in a tag").arg(MaxAttributes);
    const Bytes bytes(document.constData(), size_t(document.size()));
    int depth = 0;
    size_t textStart = 0; // where the text since the last markup began
    for (size_t at = bytes.find('<'); at != Bytes::npos; at = bytes.find('<', textStart)) {
        if (at - textStart > size_t(MaxTokenLength))
            return tooLong;
        const Bytes rest = bytes.substr(at);
        size_t length = 0;
        if (rest.substr(0, 9) == "<![CDATA[") {
            length = Past(rest, 9, "]]>");
        } else if (rest.substr(0, 4) == "<!--") {
            length = Past(rest, 4, "-->");
        } else if (rest.substr(0, 2) == "<!") {
            return QStringLiteral("a document type declaration");
        } else if (rest.substr(0, 2) == "<?") {
            // The XML declaration has attributes of its own; quotes do not end a processing
            // instruction, so every '=' in it counts.
            length = Past(rest, 2, "?>");
            if (std::count(rest.begin(), rest.begin() + qsizetype(length), '=') > MaxAttributes)
                return tooManyAttributes;
        } else {
            const Tag tag = ReadTag(rest);
            if (tag.Attributes > MaxAttributes)
                return tooManyAttributes;
            if (!tag.Empty)
                depth += tag.Closing ? -1 : 1;
            if (depth > MaxDepth)
                return QStringLiteral("elements nested more than %1 deep").arg(MaxDepth);
            length = tag.Length;
        }
        if (length > size_t(MaxTokenLength))
            return tooLong;
        textStart = at + length;
    }
    if (bytes.size() - std::min(textStart, bytes.size()) > size_t(MaxTokenLength))
        return tooLong;
    return {};
}

} // namespace MarkupBounds
