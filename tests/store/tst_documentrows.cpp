// The rows of a table document are written without QXmlStreamWriter; these cases hold them
// to what QXmlStreamWriter writes for the same values, byte for byte.
#include "TableDocument.h"
#include "UnitData.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QXmlStreamWriter>

namespace {

// Writes each UTF-16 unit as four hex digits, low byte first. 'A' (0x0041) gives 4100, and 😀, the
// surrogate pair D83D DE00, gives 3DD800DE.
QString HexOfUtf16(const QString& text)
{
    QString hex;
    for (const QChar c : text) {
        const ushort unit = c.unicode();
        hex += QStringLiteral("%1%2").arg(unit & 0xFF, 2, 16, QLatin1Char('0')).arg(unit >> 8, 2, 16, QLatin1Char('0'));
    }
    return hex.toUpper();
}

// The row list as QXmlStreamWriter writes it, value by value.
QByteArray ReferenceRowList(QSqlQuery& query)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    const QSqlRecord record = query.record();
    // Goes by the type of the column, not of the single value, so a text stored in an INTEGER
    // column is still treated as an integer.
    const auto integer = [&record](int i) {
        const int type = record.field(i).metaType().id();
        return type == QMetaType::Int || type == QMetaType::LongLong;
    };
    xml.writeStartElement(QStringLiteral("RowList"));
    for (quint32 rowId = 0; query.next(); ++rowId) {
        xml.writeStartElement(QStringLiteral("Row"));
        xml.writeAttribute(QStringLiteral("RowID"), QString::number(rowId));
        xml.writeStartElement(QStringLiteral("Original"));
        // Two passes are needed, since QXmlStreamWriter accepts attributes only before the element
        // has any content. NULL is left out in both, whereas an empty text still gets its element.
        for (int i = 0; i < record.count(); ++i) {
            if (integer(i) && !query.value(i).isNull())
                xml.writeAttribute(record.fieldName(i), QString::number(query.value(i).toLongLong()));
        }
        for (int i = 0; i < record.count(); ++i) {
            if (integer(i) || query.value(i).isNull())
                continue;
            xml.writeStartElement(record.fieldName(i));
            xml.writeCDATA(HexOfUtf16(query.value(i).toString()));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    return bytes;
}

// Returns nothing when either marker is missing: an end of -1 is also less than start. An empty
// result cannot match the reference, which contains at least the RowList element.
QByteArray RowListOf(const QByteArray& document)
{
    const qsizetype start = document.indexOf("<RowList");
    const qsizetype end = document.indexOf("</Table>");
    return start < 0 || end < start ? QByteArray() : document.mid(start, end - start);
}

} // namespace

class TestDocumentRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsAsQXmlStreamWriterWritesThem_data();
    void rowsAsQXmlStreamWriterWritesThem();
};

void TestDocumentRows::rowsAsQXmlStreamWriterWritesThem_data()
{
    QTest::addColumn<QString>("values"); // the VALUES of an INSERT into T(a, b, c, d); empty for none

    QTest::newRow("no rows") << QString();
    QTest::newRow("every value NULL") << QStringLiteral("(NULL, NULL, NULL, NULL)");
    QTest::newRow("integers only") << QStringLiteral("(-2147483648, NULL, 2147483647, NULL), (0, NULL, NULL, NULL)");
    QTest::newRow("texts only") << QStringLiteral("(NULL, '', NULL, 'a]]>b<&>\"')");
    QTest::newRow("texts beyond one byte") << QStringLiteral("(1, '改名', 2, '😀x')");
    // The 'x' in integer column a comes out as 0 through toLongLong(). 9007199254740993 is 2^53 +
    // 1, which a detour through double would turn into 9007199254740992.
    QTest::newRow("values of the other kind")
        << QStringLiteral("('x', 42, 9007199254740993, -1.5), (NULL, 'only b', 3, NULL)");
}

void TestDocumentRows::rowsAsQXmlStreamWriterWritesThem()
{
    QFETCH(QString, values);
    TDataBase db(QStringLiteral("documentrows"));
    QSqlQuery query(db.Connection());
    // Integer and text columns alternate, so a writer that simply followed column order would mix
    // attributes with elements.
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE T (a INTEGER, b TEXT, c INTEGER, d TEXT)")));
    if (!values.isEmpty())
        QVERIFY2(query.exec(QStringLiteral("INSERT INTO T VALUES ") + values), qPrintable(query.lastError().text()));

    const QString select = QStringLiteral("SELECT * FROM T ORDER BY rowid");
    QVERIFY(query.exec(select));
    const QByteArray written = RowListOf(TableDocument::Write(query, QStringLiteral("T")));
    // Run again because ReferenceRowList begins with next() and needs a query that stands before
    // its first row.
    QVERIFY(query.exec(select));
    QCOMPARE(written, ReferenceRowList(query));
}

QTEST_GUILESS_MAIN(TestDocumentRows)
#include "tst_documentrows.moc"
