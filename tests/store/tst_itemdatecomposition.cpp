// Composing "撮影日時" and "更新日時": the dates of the item being renamed, each kind of item,
// the fallback to the modification time, the run-time date when there is no item.
#include "../support/ItemTimes.h"
#include "../support/MediaFixtures.h"
#include "Clock.h"
#include "UnitData.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace MediaFixtures;

namespace {

// The two times differ in year, month, day, hour and second, so a composed name shows which of
// them it came from.
const QDateTime FixedNow(QDate(2026, 12, 15), QTime(9, 5, 7));
const QDateTime Modification(QDate(2020, 2, 3), QTime(4, 5, 6));

// A failed QVERIFY returns from this helper only; the test is marked as failed, but its caller
// goes on. The same holds for the checks in WriteItem and Exec.
void SetModificationTime(const QString& path, const QDateTime& time)
{
    QVERIFY(ItemTimes::SetModificationTime(path, time));
}

void WriteItem(const QString& path, const QByteArray& bytes, const QDateTime& modified = Modification)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    // Has to come after close(), because flushing the written bytes would set the modification
    // time to the present again.
    SetModificationTime(path, modified);
}

void Exec(const QSqlDatabase& database, const QString& sql)
{
    QSqlQuery query(database);
    if (!query.exec(sql))
        QFAIL(qPrintable(sql));
}

} // namespace

class TestItemDateComposition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void namesFromEachItem_data();
    void namesFromEachItem();
    void runTimeWithoutItem_data();
    void runTimeWithoutItem();
    void linkedVariableAndRename();
    void itemChangedOnDiskIsReadAgain();

private:
    std::unique_ptr<TDataBase> m_db;
    // One folder serves the whole run, so files of different tests need different names unless
    // they are meant to replace each other.
    QTemporaryDir m_folder;
};

void TestItemDateComposition::initTestCase()
{
    // The expected names contain local times, so the zone is fixed before the first test.
    ItemTimes::UseJapanTime();
}

void TestItemDateComposition::init()
{
    Clock::SetNowForTesting([] { return FixedNow; });
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
    // 撮影 yyyymmdd_hhnnss, then 更新 yyyymmdd_hh.
    const QSqlDatabase db = m_db->Connection();
    Exec(db, QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'p')"));
    // For a date part the template gives the format and Data says which date is meant; template 2
    // puts out Data itself. Taken 2021-03-04 05:06:07 and modified 2020-02-03 04:05:06, an item
    // becomes 20210304, _, 05, 06, 07, -, 20200203, _, 04 and then its extension.
    const struct
    {
        int tId;
        const char* data;
    } parts[] = {{6, "撮影日時"}, {2, "_"},        {11, "撮影日時"}, {12, "撮影日時"}, {13, "撮影日時"},
                 {2, "-"},        {6, "更新日時"}, {2, "_"},         {11, "更新日時"}};
    int sort = 0;
    for (const auto& part : parts) {
        Exec(db,
             QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, %1, %2, '%3', 0)")
                 .arg(++sort)
                 .arg(part.tId)
                 .arg(QString::fromUtf8(part.data)));
    }
}

void TestItemDateComposition::cleanup()
{
    m_db.reset();
    // Clock is not part of m_db, so the fixed time has to be taken back separately.
    Clock::SetNowForTesting({});
}

void TestItemDateComposition::namesFromEachItem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // All three Exif dates are present and differ, which shows that DateTimeOriginal wins. The
    // extension keeps its upper case.
    QTest::newRow("jpeg with DateTimeOriginal")
        << "IMG_0001.JPG" << Jpeg("2021:03:04 05:06:07", "2022:01:02 03:04:05", "2023:06:07 08:09:10")
        << "20210304_050607-20200203_04.JPG";
    QTest::newRow("jpeg with DateTime alone")
        << "b.jpg" << Jpeg({}, {}, "2023:06:07 08:09:10") << "20230607_080910-20200203_04.jpg";
    QTest::newRow("jpeg without Exif") << "c.jpg" << Jpeg() << "20200203_040506-20200203_04.jpg";
    // Fifty bytes are too few to yield the date, so the name falls back to the modification time.
    QTest::newRow("truncated jpeg") << "d.jpg" << Jpeg("2021:03:04 05:06:07").left(50)
                                    << "20200203_040506-20200203_04.jpg";
    // 1700000000 is 2023-11-14 22:13:20 UTC; nine hours later, in Japan, it is 07:13:20 on the
    // 15th.
    QTest::newRow("mp4, UTC shown in local time")
        << "e.mp4" << Mp4(Seconds1904To1970 + 1700000000) << "20231115_071320-20200203_04.mp4";
    // The content looks like an Exif date but must not be used, as the item is no photo.
    QTest::newRow("text file") << "f.txt" << QByteArray("2021:03:04 05:06:07\n") << "20200203_040506-20200203_04.txt";
}

void TestItemDateComposition::namesFromEachItem()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString path = m_folder.filePath(name);
    WriteItem(path, bytes);
    m_db->SourceFileName = path;
    QCOMPARE(m_db->GetPatternSample(1), expected);
}

void TestItemDateComposition::runTimeWithoutItem_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("start value of the editors' sample") << TDataBase::InitialSourceFileName;
    QTest::newRow("empty") << QString();
    QTest::newRow("an item that is gone") << QStringLiteral("/nonexistent/IMG_0001.JPG");
}

void TestItemDateComposition::runTimeWithoutItem()
{
    QFETCH(QString, source);
    m_db->SourceFileName = source;
    // With no item to read, both labels give the fixed clock time, 2026-12-15 09:05:07.
    QCOMPARE(m_db->StringFromType(3, QStringLiteral("yyyymmdd hhnnss"), QStringLiteral("撮影日時")),
             QStringLiteral("20261215 090507"));
    QCOMPARE(m_db->StringFromType(3, QStringLiteral("yyyymmdd hhnnss"), QStringLiteral("更新日時")),
             QStringLiteral("20261215 090507"));
}

// A date-time variable holding "撮影日時" composes the item's date wherever it is linked, also
// in the name a rename uses; a folder's dates are its modification time.
void TestItemDateComposition::linkedVariableAndRename()
{
    const QSqlDatabase db = m_db->Connection();
    Exec(db, QStringLiteral("INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'taken', 3, '撮影日時')"));
    Exec(db, QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (2, 'linked')"));
    // Template 7 supplies the format yyyy and the linked variable says which date, so the part's
    // own Data can stay NULL.
    Exec(db, QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 1, 7, NULL, 1)"));
    // Template 1 puts in the whole file name, extension included, and the expected results show no
    // second extension after it.
    Exec(db, QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 2, 1, NULL, 0)"));

    const QString photo = m_folder.filePath(QStringLiteral("photo.jpg"));
    WriteItem(photo, Jpeg("1999:12:31 23:59:59"));
    m_db->SourceFileName = photo;
    QCOMPARE(m_db->GetPatternSample(2), QStringLiteral("1999photo.jpg"));
    QCOMPARE(m_db->GetPattern(2), QStringLiteral("1999photo.jpg"));

    const QString folder = m_folder.filePath(QStringLiteral("album"));
    QVERIFY(QDir().mkdir(folder));
    // Creating the folder gave it the present time. Adding an entry to it later could change that
    // time again.
    SetModificationTime(folder, Modification);
    m_db->SourceFileName = folder;
    QCOMPARE(m_db->GetPatternSample(2), QStringLiteral("2020album"));
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("20200203_040506-20200203_04"));
}

// The item is kept while it is the same file: written anew in place, it is read again; the
// next item is read for itself.
void TestItemDateComposition::itemChangedOnDiskIsReadAgain()
{
    const QString first = m_folder.filePath(QStringLiteral("first.jpg"));
    const QString second = m_folder.filePath(QStringLiteral("second.jpg"));
    WriteItem(first, Jpeg("2021:03:04 05:06:07"));
    // Modified one year earlier than the first file, so both halves of the name show which item
    // was read.
    WriteItem(second, Jpeg("2011:01:01 01:01:01"), Modification.addYears(-1));

    m_db->SourceFileName = first;
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("20210304_050607-20200203_04.jpg"));
    m_db->SourceFileName = second;
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("20110101_010101-20190203_04.jpg"));

    m_db->SourceFileName = first;
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("20210304_050607-20200203_04.jpg"));
    // SourceFileName is not assigned again, so the change has to be noticed from the file itself.
    // Its modification date moves on to 2020-02-04.
    WriteItem(first, Jpeg("2024:07:12 22:59:00"), Modification.addDays(1));
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("20240712_225900-20200204_04.jpg"));
}

QTEST_GUILESS_MAIN(TestItemDateComposition)
#include "tst_itemdatecomposition.moc"
