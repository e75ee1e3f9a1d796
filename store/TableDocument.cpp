#include "TableDocument.h"

#include "CompactMarkup.h"
#include "MarkupBounds.h"
#include "StoreErrors.h"

#include <QBuffer>
#include <QIODevice>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

int TTableDocument::ColumnIndex(const QString& name) const
{
    for (size_t i = 0; i < Columns.size(); ++i) {
        if (Columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

qint64 TTableDocument::Cells() const
{
    return qint64(Rows.size()) * qint64(Columns.size() + 1);
}

namespace {

const QString Int32Name = QStringLiteral("Int32");
const QString WideMemoName = QStringLiteral("WideMemo");
const QString TrueText = QStringLiteral("True");

[[noreturn]] void Fail(const QString& reason)
{
    throw StoreError(QStringLiteral("Table document: ") + reason);
}

// ---- writing

// Four upper-case hex digits per UTF-16 code unit, low byte first.
void AppendHexOfUtf16(std::string& out, QStringView text)
{
    static const char digits[] = "0123456789ABCDEF";
    const size_t start = out.size();
    out.resize(start + size_t(text.size()) * 4);
    char* at = out.data() + start;
    for (const QChar c : text) {
        const ushort unit = c.unicode();
        *at++ = digits[(unit >> 4) & 0xF];
        *at++ = digits[unit & 0xF];
        *at++ = digits[(unit >> 12) & 0xF];
        *at++ = digits[(unit >> 8) & 0xF];
    }
}

void AppendNumber(std::string& out, qlonglong value)
{
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, size_t(written.ptr - digits));
}

// A device that appends to a byte array, for a document wanted whole.
class TAppendDevice : public QIODevice
{
public:
    explicit TAppendDevice(QByteArray& bytes)
        : m_bytes(bytes)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_bytes.append(data, qsizetype(size));
        return size;
    }

private:
    QByteArray& m_bytes;
};

void WriteOrThrow(QIODevice* device, const char* data, qsizetype size)
{
    if (device->write(data, size) != size)
        throw StoreError(device->errorString());
}

// The rows from the one the query stands on, as QXmlStreamWriter would write them: the writer's cost per value was most
// of a save. Column names and numbers need no escaping, and the texts are hex in CDATA.
void WriteRows(QIODevice* device, QSqlQuery& query, const QSqlRecord& record, const std::vector<bool>& integer)
{
    const int count = record.count();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(record.fieldName(i).toStdString());
    std::vector<QVariant> values;
    values.resize(size_t(count));
    // Rows are put together here and go to the device some thousand at a time: appends of a
    // few bytes each to a growing array cost more than the rows' values, and a whole
    // document held at once cost more still in memory taken and copied as it grew.
    constexpr size_t piece = 64 * 1024;
    std::string row;
    row.reserve(piece + 1024);
    quint32 rowId = 0;
    do {
        if (row.size() >= piece) {
            WriteOrThrow(device, row.data(), qsizetype(row.size()));
            row.clear();
        }
        row.append("<Row RowID=\"");
        AppendNumber(row, rowId);
        row.append("\"><Original");
        bool anyText = false;
        // Attributes precede the child elements of the texts.
        for (int i = 0; i < count; ++i) {
            values[size_t(i)] = query.value(i);
            const QVariant& value = values[size_t(i)];
            if (value.isNull())
                continue;
            if (!integer[size_t(i)]) {
                anyText = true;
                continue;
            }
            row.append(" ").append(names[size_t(i)]).append("=\"");
            AppendNumber(row, value.toLongLong());
            row.append("\"");
        }
        if (!anyText) {
            row.append("/></Row>");
        } else {
            row.append(">");
            for (int i = 0; i < count; ++i) {
                const QVariant& value = values[size_t(i)];
                if (integer[size_t(i)] || value.isNull())
                    continue;
                row.append("<").append(names[size_t(i)]).append("><![CDATA[");
                AppendHexOfUtf16(row, value.toString());
                row.append("]]></").append(names[size_t(i)]).append(">");
            }
            row.append("</Original></Row>");
        }
        ++rowId;
    } while (query.next());
    WriteOrThrow(device, row.data(), qsizetype(row.size()));
}

bool IsIntegerField(const QSqlField& field)
{
    const int type = field.metaType().id();
    return type == QMetaType::Int || type == QMetaType::LongLong;
}

void WriteColumn(QXmlStreamWriter& xml, const QSqlField& field, int position, const QString& tableName)
{
    const bool integer = IsIntegerField(field);
    const QString declaredType = integer ? QStringLiteral("INTEGER") : QStringLiteral("TEXT");
    xml.writeStartElement(QStringLiteral("Column"));
    xml.writeAttribute(QStringLiteral("Name"), field.name());
    xml.writeAttribute(QStringLiteral("SourceName"), field.name());
    xml.writeAttribute(QStringLiteral("SourceID"), QString::number(position));
    xml.writeAttribute(QStringLiteral("DataType"), integer ? Int32Name : WideMemoName);
    xml.writeAttribute(QStringLiteral("Searchable"), TrueText);
    if (!integer)
        xml.writeAttribute(QStringLiteral("BlobData"), TrueText);
    xml.writeAttribute(QStringLiteral("OriginTabName"), tableName);
    xml.writeAttribute(QStringLiteral("OriginColName"), field.name());
    xml.writeAttribute(QStringLiteral("SourceDataTypeName"), declaredType);
    xml.writeAttribute(QStringLiteral("SourceDirectory"), declaredType);
    xml.writeEndElement();
}

// ---- reading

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

QByteArray Write(QSqlQuery& query, const QString& tableName)
{
    QByteArray out;
    TAppendDevice device(out);
    Write(query, tableName, &device);
    return out;
}

void Write(QSqlQuery& query, const QString& tableName, QIODevice* device)
{
    const QSqlRecord record = query.record();
    std::vector<bool> integer;
    for (int i = 0; i < record.count(); ++i)
        integer.push_back(IsIntegerField(record.field(i)));

    // The writer would spell the encoding in capitals; the declaration is written as files carry it.
    static const char declaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    WriteOrThrow(device, declaration, qsizetype(sizeof declaration - 1));
    // The writer hands each piece to the device at once, so that its markup and the rows
    // written directly come in the order they are written.
    QXmlStreamWriter xml(device);
    xml.writeStartElement(QStringLiteral("FDBS"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("16"));
    xml.writeStartElement(QStringLiteral("Manager"));
    xml.writeAttribute(QStringLiteral("UpdatesRegistry"), TrueText);
    xml.writeStartElement(QStringLiteral("TableList"));
    xml.writeStartElement(QStringLiteral("Table"));
    xml.writeAttribute(QStringLiteral("Name"), tableName);
    xml.writeAttribute(QStringLiteral("SourceName"), tableName);
    xml.writeAttribute(QStringLiteral("TabID"), QStringLiteral("0"));

    xml.writeStartElement(QStringLiteral("ColumnList"));
    for (int i = 0; i < record.count(); ++i)
        WriteColumn(xml, record.field(i), i + 1, tableName);
    xml.writeEndElement();
    xml.writeEmptyElement(QStringLiteral("ConstraintList"));
    xml.writeEmptyElement(QStringLiteral("ViewList"));

    xml.writeStartElement(QStringLiteral("RowList"));
    if (query.next()) {
        // Ends the row list's start tag, which stays open until its content comes; a list
        // without rows stays one empty tag.
        xml.writeCharacters(QString());
        if (xml.hasError())
            throw StoreError(device->errorString());
        WriteRows(device, query, record, integer);
    }
    xml.writeEndElement(); // RowList
    xml.writeEndElement(); // Table
    xml.writeEndElement(); // TableList
    xml.writeEmptyElement(QStringLiteral("RelationList"));
    xml.writeStartElement(QStringLiteral("UpdatesJournal"));
    xml.writeEmptyElement(QStringLiteral("Changes"));
    xml.writeEndElement();
    xml.writeEndElement(); // Manager
    xml.writeEndElement(); // FDBS
    if (xml.hasError())
        throw StoreError(device->errorString());
}

TTableDocument Read(QIODevice* device, qint64 maxCells)
{
    return Read(device->readAll(), maxCells);
}

TTableDocument Read(const QByteArray& document, qint64 maxCells)
{
    // The compact reader only ever succeeds: a document it cannot take, and every failure, is
    // read again in full, so that the reason given is the full reader's.
    try {
        TCompactMarkupReader compact(document);
        return ReadDocument(compact, maxCells);
    } catch (const TCompactMarkupReader::Unsupported&) {
    } catch (const StoreError&) { }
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
