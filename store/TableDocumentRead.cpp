// Reading a table document: the compact reader for the documents this program writes, the full
// XML reader for anything else, both within the bounds of a load.
#include "CompactMarkup.h"
#include "MarkupBounds.h"
#include "SpeedDevices.h"
#include "StoreErrors.h"
#include "TableDocument.h"
#include "TableDocumentNames.h"

#include <QBuffer>
#include <QIODevice>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

using namespace TableDocumentNames;

namespace {

[[noreturn]] void Fail(const QString& reason)
{
    throw StoreError(QStringLiteral("Table document: ") + reason);
}

// The table is read through either reader by the same code below: the compact one for the
// documents this program writes, QXmlStreamReader for anything else. What differs between
// the two is here.
template<typename Reader> struct Markup;

template<> struct Markup<QXmlStreamReader>
{
    // QXmlStreamReader's names and values point into its buffers, which move on as it reads.
    using Text = QString;
    using Attributes = QXmlStreamAttributes;

    static std::optional<QStringView> Value(const Attributes& attributes, const QString& name)
    {
        if (!attributes.hasAttribute(name))
            return std::nullopt;
        return attributes.value(name);
    }
    static QString ElementText(QXmlStreamReader& xml)
    {
        return xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    }
    static QString Name(const QXmlStreamReader& xml) { return xml.name().toString(); }
    static bool HasError(const QXmlStreamReader& xml) { return xml.hasError(); }
    static QString ErrorString(const QXmlStreamReader& xml) { return xml.errorString(); }
    static void ReadToEnd(QXmlStreamReader& xml)
    {
        while (!xml.atEnd())
            xml.readNext();
    }
};

template<> struct Markup<TCompactMarkupReader>
{
    using Text = QLatin1StringView;
    using Attributes = TCompactMarkupReader::Attributes;

    static std::optional<QLatin1StringView> Value(const Attributes& attributes, const QString& name)
    {
        for (const TCompactMarkupReader::Attribute& attribute : attributes) {
            if (name == attribute.Name)
                return attribute.Value;
        }
        return std::nullopt;
    }
    static QLatin1StringView ElementText(TCompactMarkupReader& xml) { return xml.readElementText(); }
    static QLatin1StringView Name(const TCompactMarkupReader& xml) { return xml.name(); }
    // The compact reader gives up rather than fail: the full reader then names the fault.
    static bool HasError(const TCompactMarkupReader&) { return false; }
    static QString ErrorString(const TCompactMarkupReader&) { throw TCompactMarkupReader::Unsupported {}; }
    static void ReadToEnd(TCompactMarkupReader& xml) { xml.readToEnd(); }
};

constexpr QLatin1StringView RootTag("FDBS");
constexpr QLatin1StringView ManagerTag("Manager");
constexpr QLatin1StringView TableListTag("TableList");
constexpr QLatin1StringView TableTag("Table");
constexpr QLatin1StringView ColumnListTag("ColumnList");
constexpr QLatin1StringView ColumnTag("Column");
constexpr QLatin1StringView RowListTag("RowList");
constexpr QLatin1StringView RowTag("Row");
constexpr QLatin1StringView OriginalTag("Original");
constexpr QLatin1StringView CurrentTag("Current");
constexpr QLatin1StringView ProposedTag("Proposed");

template<typename Reader> struct ValueSet
{
    using Text = typename Markup<Reader>::Text;
    bool Present = false;
    typename Markup<Reader>::Attributes Attributes;
    // Each text column once, with the last text given for it.
    QVarLengthArray<std::pair<Text, Text>, 4> Texts;

    void SetText(Text name, Text text)
    {
        for (auto& known : Texts) {
            if (known.first == name) {
                known.second = std::move(text);
                return;
            }
        }
        Texts.append({std::move(name), std::move(text)});
    }
    const Text* FindText(const QString& name) const
    {
        for (const auto& known : Texts) {
            if (name == known.first)
                return &known.second;
        }
        return nullptr;
    }
};

template<typename Name> bool IsTextColumn(const TTableDocument& table, Name name)
{
    for (const TTableDocument::Column& column : table.Columns) {
        if (column.DataType == TTableDocument::ColumnType::WideMemo && column.Name == name)
            return true;
    }
    return false;
}

// Only the texts of the table's own columns are kept: a row cannot grow by other elements.
template<typename Reader> void ReadValueSet(Reader& xml, ValueSet<Reader>& values, const TTableDocument& table)
{
    values.Present = true;
    values.Attributes = xml.attributes();
    while (xml.readNextStartElement()) {
        if (!IsTextColumn(table, xml.name())) {
            xml.skipCurrentElement();
            continue;
        }
        auto name = Markup<Reader>::Name(xml);
        values.SetText(std::move(name), Markup<Reader>::ElementText(xml));
    }
}

template<typename View> QVariant DecodeInt32(View text)
{
    const bool negative = text.startsWith(u'-');
    const View digits = negative ? text.mid(1) : text;
    if (digits.isEmpty() || digits.size() > 10)
        Fail(QStringLiteral("bad integer"));
    qint64 value = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const char16_t c = digits[i].unicode();
        if (c < u'0' || c > u'9')
            Fail(QStringLiteral("bad integer"));
        value = value * 10 + (c - u'0');
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        Fail(QStringLiteral("integer out of range"));
    return QVariant(int(value));
}

int HexDigit(char16_t u)
{
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    Fail(QStringLiteral("bad hexadecimal digit"));
}

QString ToString(QStringView text)
{
    return text.toString();
}

QString ToString(QLatin1StringView text)
{
    return QString(text);
}

QStringView ViewOf(const QString& text)
{
    return text;
}

QLatin1StringView ViewOf(QLatin1StringView text)
{
    return text;
}

template<typename View> QVariant DecodeWideMemo(View hex)
{
    hex = hex.trimmed();
    if (hex.size() % 4 != 0)
        Fail(QStringLiteral("hexadecimal text of odd length"));
    if (hex.size() / 4 > TableDocument::MaxTextLength)
        Fail(QStringLiteral("a text longer than %1 characters").arg(TableDocument::MaxTextLength));
    QString text(hex.size() / 4, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        const int low = HexDigit(hex[i].unicode()) << 4 | HexDigit(hex[i + 1].unicode());
        const int high = HexDigit(hex[i + 2].unicode()) << 4 | HexDigit(hex[i + 3].unicode());
        *out++ = QChar(char16_t(high << 8 | low));
    }
    return QVariant(text);
}

template<typename Reader> void ReadColumns(Reader& xml, TTableDocument& table)
{
    while (xml.readNextStartElement()) {
        if (xml.name() != ColumnTag) {
            xml.skipCurrentElement();
            continue;
        }
        const auto attributes = xml.attributes();
        const auto name = Markup<Reader>::Value(attributes, QStringLiteral("Name"));
        if (!name)
            Fail(QStringLiteral("column without a name"));
        using View = std::decay_t<decltype(*name)>;
        const View type = Markup<Reader>::Value(attributes, QStringLiteral("DataType")).value_or(View());
        TTableDocument::Column column {ToString(*name), TTableDocument::ColumnType::Int32};
        if (type == WideMemoName)
            column.DataType = TTableDocument::ColumnType::WideMemo;
        else if (type != Int32Name)
            Fail(QStringLiteral("unsupported data type ") + ToString(type));
        if (table.Columns.size() == size_t(TableDocument::MaxColumns))
            Fail(QStringLiteral("more than %1 columns").arg(TableDocument::MaxColumns));
        table.Columns.push_back(std::move(column));
        xml.skipCurrentElement();
    }
}

template<typename Reader> void ReadRow(Reader& xml, TTableDocument& table)
{
    const auto state = Markup<Reader>::Value(xml.attributes(), QStringLiteral("RowState"));
    const bool deleted = state && *state == QLatin1StringView("Deleted");
    ValueSet<Reader> original, current, proposed;
    while (xml.readNextStartElement()) {
        if (xml.name() == OriginalTag)
            ReadValueSet(xml, original, table);
        else if (xml.name() == CurrentTag)
            ReadValueSet(xml, current, table);
        else if (xml.name() == ProposedTag)
            ReadValueSet(xml, proposed, table);
        else
            xml.skipCurrentElement();
    }
    if (deleted || Markup<Reader>::HasError(xml))
        return;
    const ValueSet<Reader>& values = proposed.Present ? proposed : current.Present ? current : original;
    std::vector<QVariant> row;
    row.reserve(table.Columns.size());
    for (const TTableDocument::Column& column : table.Columns) {
        if (column.DataType == TTableDocument::ColumnType::Int32) {
            const auto value = Markup<Reader>::Value(values.Attributes, column.Name);
            row.push_back(value ? DecodeInt32(*value) : QVariant());
        } else {
            const auto* text = values.FindText(column.Name);
            row.push_back(text ? DecodeWideMemo(ViewOf(*text)) : QVariant());
        }
    }
    table.Rows.push_back(std::move(row));
}

template<typename Reader> void ReadRows(Reader& xml, TTableDocument& table, qint64 maxCells)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == RowTag && table.Cells() + qint64(table.Columns.size()) + 1 > maxCells)
            Fail(QStringLiteral("more than %1 rows and values").arg(maxCells));
        if (xml.name() == RowTag)
            ReadRow(xml, table);
        else
            xml.skipCurrentElement();
    }
}

template<typename Reader> void ReadTable(Reader& xml, TTableDocument& table, qint64 maxCells)
{
    bool haveColumns = false;
    bool haveRows = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == ColumnListTag && !haveColumns) {
            ReadColumns(xml, table);
            haveColumns = true;
        } else if (xml.name() == RowListTag && !haveRows) {
            // Rows decode by their columns, which the document lists first.
            if (!haveColumns)
                Fail(QStringLiteral("rows before columns"));
            ReadRows(xml, table, maxCells);
            haveRows = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    // Without a row list the table simply has no rows; without columns nothing can be read.
    if (!Markup<Reader>::HasError(xml) && !haveColumns)
        Fail(QStringLiteral("table without columns"));
}

// Reads the first Table of the element's children; false when there is none.
template<typename Reader> bool ReadFirstTable(Reader& xml, TTableDocument& table, qint64 maxCells)
{
    bool found = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == TableTag && !found) {
            ReadTable(xml, table, maxCells);
            found = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    return found;
}

template<typename Reader> bool ReadManager(Reader& xml, TTableDocument& table, qint64 maxCells)
{
    bool found = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == TableListTag && !found)
            found = ReadFirstTable(xml, table, maxCells);
        else
            xml.skipCurrentElement();
    }
    return found;
}

template<typename Reader> TTableDocument ReadDocument(Reader& xml, qint64 maxCells)
{
    TTableDocument table;
    if (!xml.readNextStartElement())
        Fail(Markup<Reader>::HasError(xml) ? Markup<Reader>::ErrorString(xml) : QStringLiteral("no root element"));
    if (xml.name() != RootTag)
        Fail(QStringLiteral("unexpected root element"));
    bool found = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == ManagerTag && !found)
            found = ReadManager(xml, table, maxCells);
        else
            xml.skipCurrentElement();
    }
    // The rest of the document must be well-formed too.
    Markup<Reader>::ReadToEnd(xml);
    if (Markup<Reader>::HasError(xml))
        Fail(Markup<Reader>::ErrorString(xml));
    if (!found)
        Fail(QStringLiteral("no table"));
    return table;
}

} // namespace

namespace TableDocument {

TTableDocument Read(QIODevice* device, qint64 maxCells)
{
    return Read(device->readAll(), maxCells);
}

TTableDocument Read(const QByteArray& document, qint64 maxCells)
{
    // The compact reader only ever succeeds: a document it cannot take, and every failure, is
    // read again in full, so that the reason given is the full reader's.
    if (SpeedDevices::isOn(SpeedDevices::Device::CompactMarkup)) {
        try {
            TCompactMarkupReader compact(document);
            return ReadDocument(compact, maxCells);
        } catch (const TCompactMarkupReader::Unsupported&) {
        } catch (const StoreError&) { }
    }
    if (const QString refusal = MarkupBounds::Refusal(document); !refusal.isEmpty())
        Fail(refusal);
    // Given the bytes at once, the reader would decode them whole before the first token; from
    // a device it decodes a block at a time.
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&buffer);
    return ReadDocument(xml, maxCells);
}

} // namespace TableDocument
