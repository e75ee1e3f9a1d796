/*
 * Feeds the same table documents to the strict compact reader and to the full reader, and checks
 * that both lead to the same rows or the same failure. Document wraps rows in one fixed envelope,
 * and Spread breaks that text over lines so that the compact reader refuses it. CompactReaderTakes
 * tells whether the compact reader gets through a document alone, while Outcome turns what
 * TableDocument::Read returns or throws into one comparable string. A second table holds markup
 * the compact reader must refuse.
 */
#include "CompactMarkup.h"
#include "StoreErrors.h"
#include "TableDocument.h"

#include <QTest>

namespace {

const QByteArray Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
const QByteArray Columns = "<Column Name=\"id\" DataType=\"Int32\"/><Column Name=\"Text\" DataType=\"WideMemo\"/>";

QByteArray Document(const QByteArray& rows)
{
    return Declaration + "<FDBS Version=\"16\"><Manager><TableList><Table><ColumnList>" + Columns
        + "</ColumnList><RowList>" + rows + "</RowList></Table></TableList></Manager></FDBS>";
}

// The same document as only the full reader takes it: a line break after every tag.
QByteArray Spread(const QByteArray& document)
{
    QByteArray spread = document;
    // The pair also meets at the edges of a CDATA section, so Text gains line breaks around its
    // hex digits. The expected rows stay the same, so the full reader's path has to ignore them.
    return spread.replace("><", ">\n<");
}

// Rows as "value,value;value,value" with NULL spelled out, or the failure.
QString Outcome(const QByteArray& document)
{
    try {
        QStringList rows;
        for (const auto& row : TableDocument::Read(document).Rows) {
            QStringList values;
            // A null QVariant also converts to an empty string, so isNull must tell the two apart:
            // "NULL,NULL" has no Text, "NULL," has an empty one.
            for (const QVariant& value : row)
                values << (value.isNull() ? QStringLiteral("NULL") : value.toString());
            rows << values.join(u',');
        }
        return rows.join(u';');
    } catch (const StoreError& error) {
        return QStringLiteral("FAIL ") + error.Message;
    }
}

// Walks every element and text of the document as the table reader would.
void WalkElement(TCompactMarkupReader& reader)
{
    // The loop ends at the end tag of the current element, so a recursive call consumes one whole
    // element and its caller goes on with the next sibling.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1StringView("Text"))
            reader.readElementText();
        else
            WalkElement(reader);
    }
}

bool CompactReaderTakes(const QByteArray& document)
{
    try {
        TCompactMarkupReader reader(document);
        if (!reader.readNextStartElement())
            return false;
        WalkElement(reader);
        // The walk stops at the root's end tag; reading on brings whatever follows it, such as a
        // second root element, before the reader.
        reader.readToEnd();
        return true;
    } catch (const TCompactMarkupReader::Unsupported&) {
        return false;
    }
}

} // namespace

class TestCompactMarkup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothReadersAgree_data();
    void bothReadersAgree();
    void givesUpOnOtherMarkup_data();
    void givesUpOnOtherMarkup();
};

// Each document is read once in the compact form and once spread over lines, which the full
// reader alone reads: rows and failures must be the same.
void TestCompactMarkup::bothReadersAgree_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("outcome");

    // Text is hex of UTF-16 code units, low byte first: 3DD8 00DE is the surrogate pair D83D DE00,
    // the emoji, and 7800 is "x". An empty CDATA section gives empty text, not NULL.
    QTest::newRow("texts and integers") << Document(
        "<Row RowID=\"0\"><Original id=\"-5\"><Text><![CDATA[3DD800DE7800]]></Text></Original></Row>"
        "<Row RowID=\"1\"><Original id=\"7\"><Text><![CDATA[]]></Text></Original></Row>")
                                        << QStringLiteral("-5,😀x;7,");
    QTest::newRow("absent, empty and self-closing values")
        << Document("<Row><Original/></Row><Row><Original><Text/></Original></Row>")
        << QStringLiteral("NULL,NULL;NULL,");
    // Proposed wins over Current and Current over Original, whatever their order in the row: the
    // last row gives 5 although Original comes second. The deleted row yields nothing.
    QTest::newRow("proposed, current, original; deleted rows") << Document(
        "<Row><Original id=\"1\"/><Current id=\"2\"/><Proposed id=\"3\"/></Row>"
        "<Row RowState=\"Deleted\"><Original id=\"4\"/></Row><Row><Current id=\"5\"/><Original id=\"6\"/></Row>")
                                                               << QStringLiteral("3,NULL;5,NULL");
    QTest::newRow("the last text of a column counts, other elements do not")
        << Document("<Row><Original><Text><![CDATA[4100]]></Text><Other><Text/></Other><Text><![CDATA[4200]]></Text>"
                    "</Original></Row>")
        << QStringLiteral("NULL,B");
    QTest::newRow("no document declaration")
        << Document("<Row><Original id=\"1\"/></Row>").mid(Declaration.size()) << QStringLiteral("1,NULL");
    QTest::newRow("byte-order mark and a line break at the end")
        << "\xEF\xBB\xBF" + Document("<Row><Original id=\"2\"/></Row>") + "\r\n"
        << QStringLiteral("2,NULL");
    QTest::newRow("bad integer") << Document("<Row><Original id=\"1x\"/></Row>")
                                 << QStringLiteral("FAIL Table document: bad integer");
    QTest::newRow("bad hex digit") << Document("<Row><Original><Text><![CDATA[4G00]]></Text></Original></Row>")
                                   << QStringLiteral("FAIL Table document: bad hexadecimal digit");
}

void TestCompactMarkup::bothReadersAgree()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, outcome);
    // Without this check a document the compact reader refuses could still pass, with the full
    // reader doing the work in both comparisons. Failing documents are exempt, since the compact
    // reader may give up on them.
    QVERIFY(CompactReaderTakes(document) || outcome.startsWith(u"FAIL"));
    QVERIFY(!CompactReaderTakes(Spread(document)));
    QCOMPARE(Outcome(document), outcome);
    QCOMPARE(Outcome(Spread(document)), outcome);
}

// What the compact reader leaves to the full one; the full reader's verdict is in the last column.
void TestCompactMarkup::givesUpOnOtherMarkup_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("wellFormed");

    const auto row = [](const QByteArray& original) { return Document("<Row>" + original + "</Row>"); };
    QTest::newRow("comment") << Document("<!-- x --><Row><Original/></Row>") << true;
    QTest::newRow("reference in a value") << row("<Original id=\"&#49;\"/>") << true;
    QTest::newRow("single quotes") << row("<Original id='1'/>") << true;
    QTest::newRow("namespace") << row("<Original xmlns=\"urn:x\" id=\"1\"/>") << true;
    QTest::newRow("prefixed name") << row("<x:Original xmlns:x=\"urn:x\" id=\"1\"/>") << true;
    QTest::newRow("non-ASCII value") << row("<Original id=\"1\" note=\"\xC3\xA9\"/>") << true;
    QTest::newRow("text outside CDATA") << row("<Original><Text>4100</Text></Original>") << true;
    QTest::newRow("other declaration") << "<?xml version=\"1.0\"?>" + Document("").mid(Declaration.size()) << true;
    QTest::newRow("repeated attribute") << row("<Original id=\"1\" id=\"2\"/>") << false;
    QTest::newRow("attributes run together") << row("<Original id=\"1\"Text=\"2\"/>") << false;
    QTest::newRow("crossed end tags") << row("<Original></Row></Original>") << false;
    // Only the closing bracket of the last end tag is missing, so the fault shows at the very end
    // of the input.
    QTest::newRow("cut short") << Document("").chopped(1) << false;
    QTest::newRow("content after the root") << Document("") + "<FDBS/>" << false;
}

void TestCompactMarkup::givesUpOnOtherMarkup()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, wellFormed);
    QVERIFY(!CompactReaderTakes(document));
    // Refusal by the compact reader must not decide the result: well-formed markup still has to be
    // read, and the rest has to fail. The rows themselves are not compared here.
    QCOMPARE(!Outcome(document).startsWith(u"FAIL"), wellFormed);
}

QTEST_GUILESS_MAIN(TestCompactMarkup)
#include "tst_compactmarkup.moc"
