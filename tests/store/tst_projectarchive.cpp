/*
 * Checks that ProjectArchive produces, byte for byte, the archive libzip produces for the same
 * entries and time, and that the data can be read back. The _data slot supplies the entries and a
 * modification time; for each row the test builds the reference with LibzipArchive::Write, then
 * feeds the same data to a TWriter. The finished bytes are compared with the reference and then
 * opened with a TReader.
 */
#include "../support/LibzipArchive.h"
#include "ProjectArchive.h"

#include <QIODevice>
#include <QRandomGenerator>
#include <QTest>

namespace {

using LibzipArchive::TEntry;

// Text as the documents hold it (markup and hex) that repeats with variations, and bytes that
// do not compress at all, each large enough to span many deflate blocks.
QByteArray DocumentLike(int rows)
{
    QByteArray text("<?xml version=\"1.0\" encoding=\"utf-8\"?><RowList>");
    // The product wraps modulo 2^32, so neighbouring rows get unlike hex digits: row 1 gives 79B1,
    // the low 16 bits of 2654435761.
    for (int r = 0; r < rows; ++r)
        text += "<Row RowID=\"" + QByteArray::number(r) + "\"><Original rId=\"" + QByteArray::number(r % 977)
            + "\"><Data><![CDATA[" + QByteArray::number(r * 2654435761u % 65536, 16).toUpper()
            + "00]]></Data></Original></Row>";
    return text + "</RowList>";
}

QByteArray Noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(28);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

} // namespace

class TestProjectArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheBytesLibzipWrites_data();
    void writesTheBytesLibzipWrites();
};

void TestProjectArchive::writesTheBytesLibzipWrites_data()
{
    QTest::addColumn<QList<TEntry>>("entries");
    QTest::addColumn<QDateTime>("modified");
    // ZIP times count in steps of two seconds, so both writers must round the odd second alike.
    const QDateTime evening(QDate(2024, 7, 12), QTime(22, 59, 1));
    QTest::newRow("project") << QList<TEntry> {{QStringLiteral("Information.dat"), "Tarvolin Version=1.0.0\r\n"},
                                               {QStringLiteral("RenamesTable.xml"), DocumentLike(20)}}
                             << evening;
    QTest::newRow("empty entry") << QList<TEntry> {{QStringLiteral("Empty.xml"), QByteArray()}} << evening;
    QTest::newRow("large documents") << QList<TEntry> {{QStringLiteral("PatternsTable.xml"), DocumentLike(60000)},
                                                       {QStringLiteral("VariavlesTable.xml"), DocumentLike(3000)}}
                                     << evening;
    QTest::newRow("incompressible") << QList<TEntry> {{QStringLiteral("Noise.dat"), Noise(300000)}} << evening;
    // ZIP dates begin in 1980, so both writers must put the same substitute for 1975.
    QTest::newRow("before 1980") << QList<TEntry> {{QStringLiteral("Old.dat"), "old"}}
                                 << QDateTime(QDate(1975, 3, 4), QTime(5, 6, 7));
}

void TestProjectArchive::writesTheBytesLibzipWrites()
{
    QFETCH(QList<TEntry>, entries);
    QFETCH(QDateTime, modified);
    const QByteArray expected = LibzipArchive::Write(entries, modified);
    QVERIFY(!expected.isEmpty());

    // Each entry goes in uneven pieces, as a document comes while its rows are read.
    ProjectArchive::TWriter writer(modified);
    for (const TEntry& entry : entries) {
        QIODevice* device = writer.BeginEntry(entry.Name);
        qsizetype done = 0;
        // The pieces grow as 1, 10, 73, 514 and so on. For an empty entry the loop does not run,
        // and BeginEntry alone has to create it.
        for (qsizetype piece = 1; done < entry.Data.size(); piece = piece * 7 + 3) {
            const qsizetype size = std::min(piece, entry.Data.size() - done);
            QCOMPARE(device->write(entry.Data.constData() + done, size), size);
            done += size;
        }
    }
    const QByteArray written = writer.Finish();
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written == expected);

    const ProjectArchive::TReader reader(written);
    for (const TEntry& entry : entries)
        QVERIFY(reader.ReadEntry(entry.Name) == entry.Data);
}

QTEST_GUILESS_MAIN(TestProjectArchive)
#include "tst_projectarchive.moc"
