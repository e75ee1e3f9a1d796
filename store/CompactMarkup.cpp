#include "CompactMarkup.h"

#include "MarkupBounds.h"

#include <cstring>

namespace {

const QLatin1StringView Declaration("<?xml version=\"1.0\" encoding=\"utf-8\"?>");

bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Printable ASCII without the characters that would need a reference in an attribute value.
bool IsValueChar(char c)
{
    return c >= 0x20 && c <= 0x7E && c != '<' && c != '&' && c != '"';
}

bool IsCDataChar(char c)
{
    return c >= 0x20 && c <= 0x7E;
}

[[noreturn]] void GiveUp()
{
    throw TCompactMarkupReader::Unsupported {};
}

} // namespace

TCompactMarkupReader::TCompactMarkupReader(const QByteArray& document)
    : m_at(document.constData())
    , m_end(document.constData() + document.size())
{
    // A byte-order mark says UTF-8 too, and so does a document without the declaration; any
    // other declaration is left to the full reader.
    Next(QLatin1StringView("\xEF\xBB\xBF"));
    if (!Next(Declaration) && QLatin1StringView(m_at, m_end - m_at).startsWith(QLatin1StringView("<?")))
        GiveUp();
}

bool TCompactMarkupReader::Next(QLatin1StringView text)
{
    if (m_end - m_at < text.size() || std::memcmp(m_at, text.data(), size_t(text.size())) != 0)
        return false;
    m_at += text.size();
    return true;
}

QLatin1StringView TCompactMarkupReader::ReadName()
{
    const char* start = m_at;
    if (m_at == m_end || !IsNameStart(*m_at))
        GiveUp();
    while (m_at != m_end && IsNameChar(*m_at))
        ++m_at;
    return QLatin1StringView(start, m_at - start);
}

TCompactMarkupReader::Token TCompactMarkupReader::ReadNext()
{
    if (m_emptyElement) {
        m_emptyElement = false;
        m_name = m_open.back();
        m_open.pop_back();
        m_rootDone = m_open.isEmpty();
        return Token::EndElement;
    }
    // Text between tags, a second root, a comment or a processing instruction: none is ours.
    if (m_rootDone || m_end - m_at < 2 || m_at[0] != '<')
        GiveUp();
    if (m_at[1] == '/') {
        ReadEndTag();
        return Token::EndElement;
    }
    ReadStartTag();
    return Token::StartElement;
}

void TCompactMarkupReader::ReadStartTag()
{
    const char* const start = m_at;
    ++m_at; // '<'
    const QLatin1StringView name = ReadName();
    m_attributes.clear();
    for (;;) {
        const char* const afterPrevious = m_at;
        while (m_at != m_end && *m_at == ' ')
            ++m_at;
        if (m_at == m_end)
            GiveUp();
        if (*m_at == '>') {
            ++m_at;
            break;
        }
        if (Next(QLatin1StringView("/>"))) {
            m_emptyElement = true;
            break;
        }
        // Attributes are apart from the name and from each other.
        if (m_at == afterPrevious)
            GiveUp();
        Attribute attribute;
        attribute.Name = ReadName();
        // Namespace declarations are not attributes to QXmlStreamReader.
        if (attribute.Name.startsWith(QLatin1StringView("xmlns")) || !Next(QLatin1StringView("=\"")))
            GiveUp();
        const char* const value = m_at;
        while (m_at != m_end && IsValueChar(*m_at))
            ++m_at;
        if (m_at == m_end || *m_at != '"')
            GiveUp();
        attribute.Value = QLatin1StringView(value, m_at - value);
        ++m_at;
        // A repeated attribute makes the document ill-formed; the full reader says so.
        for (const Attribute& earlier : m_attributes) {
            if (earlier.Name == attribute.Name)
                GiveUp();
        }
        m_attributes.append(attribute);
    }
    // What MarkupBounds refuses is left to the full reader, which measures it first.
    if (m_at - start >= MarkupBounds::MaxTokenLength || m_attributes.size() >= MarkupBounds::MaxAttributes
        || m_open.size() >= MarkupBounds::MaxDepth)
        GiveUp();
    m_name = name;
    m_open.append(name);
}

void TCompactMarkupReader::ReadEndTag()
{
    m_at += 2; // "</"
    const QLatin1StringView name = ReadName();
    if (m_open.isEmpty() || name != m_open.back() || !Next(QLatin1StringView(">")))
        GiveUp();
    m_open.pop_back();
    m_name = name;
    m_rootDone = m_open.isEmpty();
}

bool TCompactMarkupReader::readNextStartElement()
{
    return ReadNext() == Token::StartElement;
}

void TCompactMarkupReader::skipCurrentElement()
{
    for (int depth = 1; depth > 0;)
        depth += ReadNext() == Token::StartElement ? 1 : -1;
}

QLatin1StringView TCompactMarkupReader::readElementText()
{
    if (m_emptyElement) {
        ReadNext();
        return {};
    }
    QLatin1StringView text;
    if (Next(QLatin1StringView("<![CDATA["))) {
        const char* const start = m_at;
        while (m_end - m_at >= 3 && !(m_at[0] == ']' && m_at[1] == ']' && m_at[2] == '>')) {
            if (!IsCDataChar(*m_at))
                GiveUp();
            ++m_at;
        }
        if (m_end - m_at < 3 || m_at - start >= MarkupBounds::MaxTokenLength - 12)
            GiveUp();
        text = QLatin1StringView(start, m_at - start);
        m_at += 3;
    }
    if (m_end - m_at < 2 || m_at[0] != '<' || m_at[1] != '/')
        GiveUp();
    ReadEndTag();
    return text;
}

void TCompactMarkupReader::readToEnd()
{
    // Files that other programs wrote may end in a line break.
    const char* const last = m_at;
    while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\r' || *m_at == '\n'))
        ++m_at;
    if (!m_rootDone || m_at != m_end || m_at - last >= MarkupBounds::MaxTokenLength)
        GiveUp();
}
