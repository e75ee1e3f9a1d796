#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QVarLengthArray>

// A reader of the plain XML this program writes: after a UTF-8 byte-order mark or none, the
// declaration it writes or none; elements with ASCII names and double-quoted ASCII attribute
// values, texts that are one CDATA section, nothing between the tags, and at most white
// space after the last. That is all a saved table document holds, and reading it takes a
// small part of what QXmlStreamReader spends on it. Everything else XML allows (white space
// between tags, comments, references, other encodings, namespaces), every fault and whatever
// comes near the bounds of MarkupBounds ends the read with Unsupported: the caller reads the
// document again with QXmlStreamReader, which decides. Up to that point both readers give the
// same elements, names, attributes and texts.
//
// The calls mirror QXmlStreamReader's of the same names. Names, attribute values and texts
// point into the document, which must outlive them.
class TCompactMarkupReader
{
public:
    struct Unsupported
    {
    };

    struct Attribute
    {
        QLatin1StringView Name;
        QLatin1StringView Value;
    };
    using Attributes = QVarLengthArray<Attribute, 8>;

    explicit TCompactMarkupReader(const QByteArray& document);

    // The next start element inside the current one; false at the current one's end.
    bool readNextStartElement();
    // Leaves the current element, passing over its children.
    void skipCurrentElement();
    // The text of the current element, which ends it.
    QLatin1StringView readElementText();
    // After the root element: the document must end there.
    void readToEnd();

    QLatin1StringView name() const { return m_name; }
    const Attributes& attributes() const { return m_attributes; }

private:
    enum class Token
    {
        StartElement,
        EndElement,
    };
    Token ReadNext();
    void ReadStartTag();
    void ReadEndTag();
    QLatin1StringView ReadName();
    bool Next(QLatin1StringView text);

    const char* m_at;
    const char* const m_end;
    QVarLengthArray<QLatin1StringView, 16> m_open;
    QLatin1StringView m_name;
    Attributes m_attributes;
    // The start tag just read closed itself: its end comes next.
    bool m_emptyElement = false;
    bool m_rootDone = false;
};
