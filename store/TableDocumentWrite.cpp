// Writing a table document: the rows of a query as the markup project files carry.
#include "StoreErrors.h"
#include "TableDocument.h"
#include "TableDocumentNames.h"

#include <QBuffer>
#include <QIODevice>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QXmlStreamWriter>
#include <charconv>
#include <string>

using namespace TableDocumentNames;

namespace {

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
} // namespace TableDocument
