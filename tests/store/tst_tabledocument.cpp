/*
 * Checks the XML table format both ways: database rows are written out and compared with the exact
 * text or read back, and hand-built documents are read to see which are taken and which are
 * refused. Small helpers carry the data: one wraps columns and rows in the fixed frame, one reads
 * bytes through a buffer, one writes a table in Sort order, and one flattens a read table into a
 * short string that a test can compare. A refusal counts only when it arrives as a StoreError.
 */
#include "MarkupBounds.h"
#include "StoreErrors.h"
#include "TableDocument.h"
#include "UnitData.h"

#include <QBuffer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// The two kinds of column the reading cases use: an Int32 value stands as an attribute of the
// row's element, a WideMemo value as a child element holding hex digits.
const char* const Columns = "<Column Name=\"id\" DataType=\"Int32\"/><Column Name=\"Text\" DataType=\"WideMemo\"/>";

// Both arguments go in as they are, unescaped, so a case can pass in broken markup.
QByteArray Document(const QByteArray& columns, const QByteArray& rows)
{
    // The XML declaration is exactly 38 bytes long, and cases further down cut it off with
    // mid(38). If its text changes, those numbers must change too.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><FDBS Version=\"16\"><Manager><TableList><Table>"
           "<ColumnList>"
        + columns + "</ColumnList><RowList>" + rows + "</RowList></Table></TableList></Manager></FDBS>";
}

// Rows as "value,value;value,value" with NULL spelled out.
QString Render(const TTableDocument& table)
{
    // Separators inside values are not escaped, so test values should hold no comma or semicolon.
    QStringList rows;
    for (const auto& row : table.Rows) {
        QStringList values;
        // The null test has to come first: toString() gives an empty string for a null as well,
        // and NULL could no longer be told from an empty text.
        for (const QVariant& value : row)
            values << (value.isNull() ? QStringLiteral("NULL") : value.toString());
        rows << values.join(u',');
    }
    // A table without rows gives an empty string, which is what the cases without rows expect.
    return rows.join(u';');
}

TTableDocument Read(const QByteArray& bytes)
{
    // The data must be set before the buffer is opened, as QBuffer ignores setData() while it is
    // open.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return TableDocument::Read(&buffer);
}

QByteArray Write(TDataBase& db, const QString& table)
{
    // The table name is pasted into the statement because SQL cannot bind an identifier. Ordering
    // by Sort makes the row order predictable. A failed query gives empty bytes, which then fail
    // the caller's comparison.
    QSqlQuery query(db.Connection());
    if (!query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY Sort;").arg(table)))
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TableDocument::Write(query, table, &buffer);
    return buffer.data();
}

// A device that takes nothing.
class FailDevice : public QIODevice
{
protected:
    // QIODevice declares this pure virtual, so it must be defined even though the test only
    // writes.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and pairs reads_data() with
// reads() by the _data suffix.
class TestTableDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheDocumentShape();
    void valuesSurviveWriteAndRead();
    void writeRefusedByDevice();
    void reads_data();
    void reads();
    void cellBound();
};

void TestTableDocument::writesTheDocumentShape()
{
    TDataBase db(QStringLiteral("shape"));
    QSqlQuery insert(db.Connection());
    // The ids run against Sort (3 has -2, 1 has 7), so a document in id order would not match. The
    // empty name must still get its element, since an absent one is read back as NULL.
    QVERIFY(insert.exec(QStringLiteral("INSERT INTO RenamesTable(rId, Sort, Name) VALUES (3, -2, 'AB'), (1, 7, '')")));

    // The comparison is byte for byte, so attribute order and spacing count too. "AB" becomes
    // 41004200: each UTF-16 unit is four hex digits, so U+0041 gives 41 then 00.
    QCOMPARE(
        Write(db, QStringLiteral("RenamesTable")),
        QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                   "<FDBS Version=\"16\"><Manager UpdatesRegistry=\"True\"><TableList>"
                   "<Table Name=\"RenamesTable\" SourceName=\"RenamesTable\" TabID=\"0\"><ColumnList>"
                   "<Column Name=\"rId\" SourceName=\"rId\" SourceID=\"1\" DataType=\"Int32\" Searchable=\"True\" "
                   "OriginTabName=\"RenamesTable\" OriginColName=\"rId\" SourceDataTypeName=\"INTEGER\" "
                   "SourceDirectory=\"INTEGER\"/>"
                   "<Column Name=\"Sort\" SourceName=\"Sort\" SourceID=\"2\" DataType=\"Int32\" Searchable=\"True\" "
                   "OriginTabName=\"RenamesTable\" OriginColName=\"Sort\" SourceDataTypeName=\"INTEGER\" "
                   "SourceDirectory=\"INTEGER\"/>"
                   "<Column Name=\"Name\" SourceName=\"Name\" SourceID=\"3\" DataType=\"WideMemo\" "
                   "Searchable=\"True\" BlobData=\"True\" OriginTabName=\"RenamesTable\" OriginColName=\"Name\" "
                   "SourceDataTypeName=\"TEXT\" SourceDirectory=\"TEXT\"/>"
                   "</ColumnList><ConstraintList/><ViewList/><RowList>"
                   "<Row RowID=\"0\"><Original rId=\"3\" Sort=\"-2\"><Name><![CDATA[41004200]]></Name></Original></Row>"
                   "<Row RowID=\"1\"><Original rId=\"1\" Sort=\"7\"><Name><![CDATA[]]></Name></Original></Row>"
                   "</RowList></Table></TableList><RelationList/><UpdatesJournal><Changes/></UpdatesJournal>"
                   "</Manager></FDBS>"));
}

void TestTableDocument::valuesSurviveWriteAndRead()
{
    TDataBase db(QStringLiteral("values"));
    QSqlQuery insert(db.Connection());
    QVERIFY(insert.prepare(
        QStringLiteral("INSERT INTO VariablesTable(vId, Sort, Name, Type, Data) VALUES (?, ?, ?, 2, ?)")));
    // A null that still carries the string type; it is bound as SQL NULL, unlike the empty string
    // in the third row.
    const QVariant nullText(QMetaType::fromType<QString>());
    // Each row holds something easily lost: a character outside the 16-bit range beside a NULL, a
    // "]]>" that would end a CDATA section if written raw, and an empty text that must not turn
    // into NULL.
    const QList<QVariantList> rows {
        {1, 1, QStringLiteral("😀x"), nullText},
        {2, 2, QStringLiteral("a]]>b<&>"), QStringLiteral("0")},
        {3, 3, QStringLiteral("改名"), QStringLiteral("")},
    };
    for (const QVariantList& row : rows) {
        // Positions count the placeholders, not the columns: Type is a literal 2 in the statement,
        // so index 3 is Data.
        for (int i = 0; i < row.size(); ++i)
            insert.bindValue(i, row[i]);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }

    // U+1F600 is the pair D83D DE00, written as 3DD8 00DE; the x after it is 7800.
    const QByteArray document = Write(db, QStringLiteral("VariablesTable"));
    // The emoji is a surrogate pair, eight digits, low byte first.
    QVERIFY(document.contains("<Name><![CDATA[3DD800DE7800]]></Name>"));
    // Type comes after Name in the table but before it here, because integers go into the opening
    // tag and texts follow as elements.
    QVERIFY(document.contains("<Original vId=\"1\" Sort=\"1\" Type=\"2\"><Name>"));

    const TTableDocument table = Read(document);
    QCOMPARE(table.Columns.size(), size_t(5));
    // The column is named Data, so the lookup must ignore case; indexes count from 0.
    QCOMPARE(table.ColumnIndex(QStringLiteral("DATA")), 4);
    QCOMPARE(table.Columns[2].DataType, TTableDocument::ColumnType::WideMemo);
    QCOMPARE(Render(table), QStringLiteral("1,1,😀x,2,NULL;2,2,a]]>b<&>,2,0;3,3,改名,2,"));
}

void TestTableDocument::writeRefusedByDevice()
{
    TDataBase db(QStringLiteral("refused"));
    QSqlQuery query(db.Connection());
    QVERIFY(query.exec(QStringLiteral("SELECT * FROM RenamesTable ORDER BY Sort;")));
    // No row is inserted, so the refusal must already show while the document's frame is written.
    // The device is opened first because a write to a closed device fails anyway and would prove
    // nothing about writeData().
    FailDevice device;
    device.open(QIODevice::WriteOnly);
    QVERIFY_THROWS_EXCEPTION(StoreError, TableDocument::Write(query, QStringLiteral("RenamesTable"), &device));
}

void TestTableDocument::reads_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("rows"); // "FAIL" when the read must fail

    const QByteArray row = "<Row RowID=\"0\"><Original id=\"5\"><Text><![CDATA[41004200]]></Text></Original></Row>";
    QTest::newRow("plain") << Document(Columns, row) << QString("5,AB");
    QTest::newRow("no rows") << Document(Columns, "") << QString("");
    // A missing row list means no rows, whereas a missing column list, further down, is an error.
    QTest::newRow("no row list") << QByteArray("<FDBS><Manager><TableList><Table><ColumnList>" + QByteArray(Columns)
                                               + "</ColumnList></Table></TableList></Manager></FDBS>")
                                 << QString("");
    // The line breaks and spaces around the CDATA section must not be taken for hex digits.
    QTest::newRow("byte-order mark and indentation") << QByteArray(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<FDBS>\n <Manager>\n  <TableList>\n   <Table>\n"
        "    <ColumnList>\n     <Column Name=\"id\" DataType=\"Int32\"/>\n     <Column Name=\"Text\" "
        "DataType=\"WideMemo\"/>\n    </ColumnList>\n    <RowList>\n     <Row>\n      <Original id=\"-7\">\n"
        "       <Text>\n        <![CDATA[4100]]>\n       </Text>\n      </Original>\n     </Row>\n    </RowList>\n"
        "   </Table>\n  </TableList>\n </Manager>\n</FDBS>\n")
                                                     << QString("-7,A");
    QTest::newRow("absent values are NULL") << Document(Columns, "<Row><Original/></Row>") << QString("NULL,NULL");
    // The choice goes by the element's name and not its place: the one taken stands last in the
    // first row and first in the second.
    QTest::newRow("proposed before current before original")
        << Document(Columns,
                    "<Row><Original id=\"1\"/><Current id=\"2\"/><Proposed id=\"3\"/></Row>"
                    "<Row><Current id=\"4\"/><Original id=\"5\"/></Row>")
        << QString("3,NULL;4,NULL");
    QTest::newRow("deleted rows are skipped")
        << Document(Columns, "<Row RowState=\"Deleted\"><Original id=\"1\"/></Row><Row><Original id=\"2\"/></Row>")
        << QString("2,NULL");
    // The second table has no column list, which would fail if it were read as a table.
    QTest::newRow("only the first table")
        << QByteArray("<FDBS><Manager><TableList><Table><ColumnList><Column Name=\"id\" DataType=\"Int32\"/>"
                      "</ColumnList><RowList><Row><Original id=\"1\"/></Row></RowList></Table><Table/></TableList>"
                      "</Manager></FDBS>")
        << QString("1");

    QTest::newRow("not XML") << QByteArray("PK\x03\x04") << QString("FAIL");
    QTest::newRow("empty") << QByteArray() << QString("FAIL");
    // These cases go one level deeper each time, so that each missing level is met with the ones
    // above it in place.
    QTest::newRow("other root") << QByteArray("<DATAPACKET/>") << QString("FAIL");
    QTest::newRow("no manager") << QByteArray("<FDBS/>") << QString("FAIL");
    QTest::newRow("no table list") << QByteArray("<FDBS><Manager/></FDBS>") << QString("FAIL");
    QTest::newRow("no table") << QByteArray("<FDBS><Manager><TableList/></Manager></FDBS>") << QString("FAIL");
    QTest::newRow("no column list") << QByteArray("<FDBS><Manager><TableList><Table><RowList/></Table></TableList>"
                                                  "</Manager></FDBS>")
                                    << QString("FAIL");
    QTest::newRow("unknown data type") << Document("<Column Name=\"id\" DataType=\"Float\"/>", "") << QString("FAIL");
    // Four digits make a whole unit, so only the G is wrong here; the next case has valid digits
    // but only three of them.
    QTest::newRow("bad hex digit") << Document(Columns, "<Row><Original><Text><![CDATA[4G00]]></Text></Original></Row>")
                                   << QString("FAIL");
    QTest::newRow("half a code unit") << Document(Columns,
                                                  "<Row><Original><Text><![CDATA[410]]></Text></Original></Row>")
                                      << QString("FAIL");
    QTest::newRow("integer with letters") << Document(Columns, "<Row><Original id=\"1x\"/></Row>") << QString("FAIL");
    // The largest 32-bit integer is 2147483647, one less than this.
    QTest::newRow("integer beyond 32 bits")
        << Document(Columns, "<Row><Original id=\"2147483648\"/></Row>") << QString("FAIL");
    // An empty attribute is not the same as an absent one, which gives NULL.
    QTest::newRow("empty integer") << Document(Columns, "<Row><Original id=\"\"/></Row>") << QString("FAIL");
    QTest::newRow("element inside a text")
        << Document(Columns, "<Row><Original><Text><b/></Text></Original></Row>") << QString("FAIL");
    // The cut takes the closing root tag and the end of the one before it, leaving "</Manag".
    QTest::newRow("cut short") << Document(Columns, row).chopped(10) << QString("FAIL");
    // Bounds that keep a small document from costing without bound.
    QByteArray columns;
    // The loop includes the limit itself, so it makes MaxColumns + 1 columns.
    for (int i = 0; i <= TableDocument::MaxColumns; ++i)
        columns += "<Column Name=\"c" + QByteArray::number(i) + "\" DataType=\"Int32\"/>";
    QTest::newRow("one column too many") << Document(columns, "") << QString("FAIL");
    // Each "4100" is one character, so this text is exactly at the limit; the case after next adds
    // one more.
    const QByteArray longText = QByteArray("4100").repeated(TableDocument::MaxTextLength);
    QTest::newRow("longest text") << Document(
        Columns, "<Row><Original id=\"1\"><Text><![CDATA[" + longText + "]]></Text></Original></Row>")
                                  << QString("1,") + QString(TableDocument::MaxTextLength, u'A');
    QTest::newRow("text one character too long")
        << Document(Columns, "<Row><Original><Text><![CDATA[" + longText + "4100]]></Text></Original></Row>")
        << QString("FAIL");
    // The tags are balanced, so the document is well-formed XML and depth is what sets it apart.
    QTest::newRow("nested too deep") << Document(Columns,
                                                 "<Row><Original id=\"1\">" + QByteArray("<x>").repeated(30)
                                                     + QByteArray("</x>").repeated(30) + "</Original></Row>")
                                     << QString("FAIL");
    QByteArray attributes;
    // This makes 65 attributes, a0 to a64, with distinct names because XML forbids a repeated one.
    for (int i = 0; i <= 64; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    QTest::newRow("too many attributes in a tag")
        << Document(Columns, "<Row><Original" + attributes + "/></Row>") << QString("FAIL");
    // A scan that stopped at the quoted '>' would count one attribute and miss the 65 after it.
    QTest::newRow("quoted '>' does not end the tag")
        << Document(Columns, "<Row><Original b=\">\"" + attributes + "/></Row>") << QString("FAIL");
    // XML forbids "--" inside a comment, so each pair becomes a hyphen and a space, which keeps
    // the length.
    QTest::newRow("comment longer than a text may be")
        << Document(Columns, "<!--" + QByteArray(MarkupBounds::MaxTokenLength, '-').replace("--", "- ") + "-->")
        << QString("FAIL");
    // The frame's own declaration is cut off, as XML allows one only at the very start.
    QTest::newRow("document type declaration") << "<?xml version=\"1.0\"?><!DOCTYPE FDBS [<!ENTITY a \"aaaa\">]>"
            + Document(Columns, row).mid(38) << QString("FAIL");
    // The bytes FF FE announce low byte first, which matches utf16() on a little-endian machine.
    // The declaration is dropped because it names utf-8.
    QTest::newRow("UTF-16") << [&] {
        const QString text = QString::fromUtf8(Document(Columns, row).mid(38));
        return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }() << QString("FAIL");
    // The table itself is whole, so the reader must go on to the end of the document to notice the
    // wrong tag.
    QTest::newRow("broken after the table")
        << Document(Columns, row).replace("</Manager>", "</Manger>") << QString("FAIL");
}

// Each row weighs its values and itself: three rows of two columns weigh 9.
void TestTableDocument::cellBound()
{
    // The rows give no Text, yet the NULL in its place counts: 3 × (2 + 1) = 9. A limit of 9 is
    // therefore just enough and 8 is one too few.
    const QByteArray document = Document(Columns, QByteArray("<Row><Original id=\"1\"/></Row>").repeated(3));
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(Render(TableDocument::Read(&buffer, 9)), QStringLiteral("1,NULL;1,NULL;1,NULL"));
    QVERIFY_THROWS_EXCEPTION(StoreError, TableDocument::Read(document, 8));
}

void TestTableDocument::reads()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, rows);
    if (rows == u"FAIL") {
        // Another exception type fails the test as well, and the return keeps the marker from
        // being compared with rows.
        QVERIFY_THROWS_EXCEPTION(StoreError, Read(document));
        return;
    }
    QCOMPARE(Render(Read(document)), rows);
}

// Starts a QCoreApplication, which Qt's SQL drivers need, without requiring a display.
QTEST_GUILESS_MAIN(TestTableDocument)
#include "tst_tabledocument.moc"
