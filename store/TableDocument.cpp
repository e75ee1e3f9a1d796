#include "TableDocument.h"

#include "MarkupBounds.h"
#include "StoreErrors.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <limits>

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
QByteArray HexOfUtf16(const QString& text)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray hex(text.size() * 4, Qt::Uninitialized);
    char* out = hex.data();
    for (const QChar c : text) {
        const ushort unit = c.unicode();
        *out++ = digits[(unit >> 4) & 0xF];
        *out++ = digits[unit & 0xF];
        *out++ = digits[(unit >> 12) & 0xF];
        *out++ = digits[(unit >> 8) & 0xF];
    }
    return hex;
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

struct ValueSet
{
    bool Present = false;
    QXmlStreamAttributes Attributes;
    QHash<QString, QString> Texts;
};

bool IsTextColumn(const TTableDocument& table, QStringView name)
{
    for (const TTableDocument::Column& column : table.Columns) {
        if (column.DataType == TTableDocument::ColumnType::WideMemo && column.Name == name)
            return true;
    }
    return false;
}

// Only the texts of the table's own columns are kept: a row cannot grow by other elements.
void ReadValueSet(QXmlStreamReader& xml, ValueSet& values, const TTableDocument& table)
{
    values.Present = true;
    values.Attributes = xml.attributes();
    while (xml.readNextStartElement()) {
        if (!IsTextColumn(table, xml.name())) {
            xml.skipCurrentElement();
            continue;
        }
        const QString name = xml.name().toString();
        values.Texts.insert(name, xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
    }
}

QVariant DecodeInt32(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    const QStringView digits = negative ? text.mid(1) : text;
    if (digits.isEmpty() || digits.size() > 10)
        Fail(QStringLiteral("bad integer"));
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            Fail(QStringLiteral("bad integer"));
        value = value * 10 + (c.unicode() - u'0');
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        Fail(QStringLiteral("integer out of range"));
    return QVariant(int(value));
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    Fail(QStringLiteral("bad hexadecimal digit"));
}

QVariant DecodeWideMemo(QStringView hex)
{
    hex = hex.trimmed();
    if (hex.size() % 4 != 0)
        Fail(QStringLiteral("hexadecimal text of odd length"));
    if (hex.size() / 4 > TableDocument::MaxTextLength)
        Fail(QStringLiteral("a text longer than %1 characters").arg(TableDocument::MaxTextLength));
    QString text(hex.size() / 4, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        const int low = HexDigit(hex[i]) << 4 | HexDigit(hex[i + 1]);
        const int high = HexDigit(hex[i + 2]) << 4 | HexDigit(hex[i + 3]);
        *out++ = QChar(char16_t(high << 8 | low));
    }
    return QVariant(text);
}

void ReadColumns(QXmlStreamReader& xml, TTableDocument& table)
{
    while (xml.readNextStartElement()) {
        if (xml.name() != u"Column") {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        if (!attributes.hasAttribute(QStringLiteral("Name")))
            Fail(QStringLiteral("column without a name"));
        const QStringView type = attributes.value(QStringLiteral("DataType"));
        TTableDocument::Column column {attributes.value(QStringLiteral("Name")).toString(),
                                       TTableDocument::ColumnType::Int32};
        if (type == WideMemoName)
            column.DataType = TTableDocument::ColumnType::WideMemo;
        else if (type != Int32Name)
            Fail(QStringLiteral("unsupported data type ") + type.toString());
        if (table.Columns.size() == size_t(TableDocument::MaxColumns))
            Fail(QStringLiteral("more than %1 columns").arg(TableDocument::MaxColumns));
        table.Columns.push_back(std::move(column));
        xml.skipCurrentElement();
    }
}

void ReadRow(QXmlStreamReader& xml, TTableDocument& table)
{
    const bool deleted = xml.attributes().value(QStringLiteral("RowState")) == u"Deleted";
    ValueSet original, current, proposed;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"Original")
            ReadValueSet(xml, original, table);
        else if (xml.name() == u"Current")
            ReadValueSet(xml, current, table);
        else if (xml.name() == u"Proposed")
            ReadValueSet(xml, proposed, table);
        else
            xml.skipCurrentElement();
    }
    if (deleted || xml.hasError())
        return;
    const ValueSet& values = proposed.Present ? proposed : current.Present ? current : original;
    std::vector<QVariant> row;
    row.reserve(table.Columns.size());
    for (const TTableDocument::Column& column : table.Columns) {
        if (column.DataType == TTableDocument::ColumnType::Int32) {
            row.push_back(values.Attributes.hasAttribute(column.Name)
                              ? DecodeInt32(values.Attributes.value(column.Name))
                              : QVariant());
        } else {
            const auto text = values.Texts.constFind(column.Name);
            row.push_back(text == values.Texts.cend() ? QVariant() : DecodeWideMemo(*text));
        }
    }
    table.Rows.push_back(std::move(row));
}

void ReadRows(QXmlStreamReader& xml, TTableDocument& table, qint64 maxCells)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == u"Row" && table.Cells() + qint64(table.Columns.size()) + 1 > maxCells)
            Fail(QStringLiteral("more than %1 rows and values").arg(maxCells));
        if (xml.name() == u"Row")
            ReadRow(xml, table);
        else
            xml.skipCurrentElement();
    }
}

void ReadTable(QXmlStreamReader& xml, TTableDocument& table, qint64 maxCells)
{
    bool haveColumns = false;
    bool haveRows = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"ColumnList" && !haveColumns) {
            ReadColumns(xml, table);
            haveColumns = true;
        } else if (xml.name() == u"RowList" && !haveRows) {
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
    if (!xml.hasError() && !haveColumns)
        Fail(QStringLiteral("table without columns"));
}

// Reads the first Table of the element's children; false when there is none.
bool ReadFirstTable(QXmlStreamReader& xml, TTableDocument& table, qint64 maxCells)
{
    bool found = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"Table" && !found) {
            ReadTable(xml, table, maxCells);
            found = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    return found;
}

bool ReadManager(QXmlStreamReader& xml, TTableDocument& table, qint64 maxCells)
{
    bool found = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"TableList" && !found)
            found = ReadFirstTable(xml, table, maxCells);
        else
            xml.skipCurrentElement();
    }
    return found;
}

} // namespace

namespace TableDocument {

void Write(QSqlQuery& query, const QString& tableName, QIODevice* device)
{
    const QSqlRecord record = query.record();
    std::vector<bool> integer;
    for (int i = 0; i < record.count(); ++i)
        integer.push_back(IsIntegerField(record.field(i)));

    // The writer would spell the encoding in capitals; the declaration is written as files carry it.
    device->write("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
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
    for (quint32 rowId = 0; query.next(); ++rowId) {
        xml.writeStartElement(QStringLiteral("Row"));
        xml.writeAttribute(QStringLiteral("RowID"), QString::number(rowId));
        xml.writeStartElement(QStringLiteral("Original"));
        // Attributes must precede the child elements of the texts.
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = query.value(i);
            if (integer[i] && !value.isNull())
                xml.writeAttribute(record.fieldName(i), QString::number(value.toLongLong()));
        }
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = query.value(i);
            if (integer[i] || value.isNull())
                continue;
            xml.writeStartElement(record.fieldName(i));
            xml.writeCDATA(QString::fromLatin1(HexOfUtf16(value.toString())));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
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
    if (const QString refusal = MarkupBounds::Refusal(document); !refusal.isEmpty())
        Fail(refusal);
    // Given the bytes at once, the reader would decode them whole before the first token; from
    // a device it decodes a block at a time.
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&buffer);
    TTableDocument table;
    if (!xml.readNextStartElement())
        Fail(xml.hasError() ? xml.errorString() : QStringLiteral("no root element"));
    if (xml.name() != u"FDBS")
        Fail(QStringLiteral("unexpected root element"));
    bool found = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"Manager" && !found)
            found = ReadManager(xml, table, maxCells);
        else
            xml.skipCurrentElement();
    }
    // The rest of the document must be well-formed too.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        Fail(xml.errorString());
    if (!found)
        Fail(QStringLiteral("no table"));
    return table;
}

} // namespace TableDocument
