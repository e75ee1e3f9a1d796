// The orders in which the items of a batch take their counters, on items made on disk.
#include "../support/ItemTimes.h"
#include "../support/MediaFixtures.h"
#include "ItemOrder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TItemOrder)

namespace {

QDateTime Day(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0));
}

} // namespace

class TestItemOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void orders_data();
    void orders();
    void namesWithoutItems_data();
    void namesWithoutItems();
    void datesReadOnceAndCancelled();
    void words();

private:
    void MakeFile(const QString& name, const QByteArray& content, const QDateTime& modified);
    QStringList Paths(const QStringList& names) const;
    QStringList Names(const QStringList& paths) const;

    QTemporaryDir m_dir;
};

void TestItemOrder::MakeFile(const QString& name, const QByteArray& content, const QDateTime& modified)
{
    const QString path = m_dir.filePath(name);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY(ItemTimes::SetModificationTime(path, modified));
}

QStringList TestItemOrder::Paths(const QStringList& names) const
{
    QStringList paths;
    for (const QString& name : names)
        paths << m_dir.filePath(name);
    return paths;
}

QStringList TestItemOrder::Names(const QStringList& paths) const
{
    QStringList names;
    for (const QString& path : paths)
        names << QDir(m_dir.path()).relativeFilePath(path);
    return names;
}

// Two pictures taken in 2021 whose files changed later, two texts with one modification time,
// a text in a folder below, a folder, and an item that is gone.
void TestItemOrder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    MakeFile(QStringLiteral("IMG_10.jpg"), MediaFixtures::Jpeg("2021:03:04 05:06:07"), Day(2024, 1, 3));
    MakeFile(QStringLiteral("IMG_2.jpg"), MediaFixtures::Jpeg("2021:03:05 05:06:07"), Day(2024, 1, 1));
    MakeFile(QStringLiteral("b.txt"), "b", Day(2024, 1, 2));
    MakeFile(QStringLiteral("a.txt"), "a", Day(2024, 1, 2));
    MakeFile(QStringLiteral("z/c.txt"), "c", Day(2023, 12, 31));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(ItemTimes::SetModificationTime(m_dir.filePath(QStringLiteral("sub")), Day(2024, 1, 5)));
}

void TestItemOrder::orders_data()
{
    QTest::addColumn<TItemOrder>("order");
    QTest::addColumn<QStringList>("ordered");
    // A dragged folder comes first, as a file manager lists it; the folder below comes after
    // the items of the folder above in the name order, by date in the date orders; an item
    // without a date taken goes by its modification time, one that is gone goes last.
    QTest::newRow("given") << TItemOrder::Given
                           << QStringList {"IMG_10.jpg", "b.txt", "gone.jpg", "z/c.txt", "sub", "IMG_2.jpg", "a.txt"};
    QTest::newRow("name") << TItemOrder::Name
                          << QStringList {"sub", "a.txt", "b.txt", "gone.jpg", "IMG_2.jpg", "IMG_10.jpg", "z/c.txt"};
    QTest::newRow("taken") << TItemOrder::Taken
                           << QStringList {"sub", "IMG_10.jpg", "IMG_2.jpg", "z/c.txt", "a.txt", "b.txt", "gone.jpg"};
    QTest::newRow("modified") << TItemOrder::Modified << QStringList {"sub",   "z/c.txt",    "IMG_2.jpg", "a.txt",
                                                                      "b.txt", "IMG_10.jpg", "gone.jpg"};
}

void TestItemOrder::orders()
{
    QFETCH(TItemOrder, order);
    QFETCH(QStringList, ordered);
    TItemOrdering items(Paths({"IMG_10.jpg", "b.txt", "gone.jpg", "z/c.txt", "sub", "IMG_2.jpg", "a.txt"}));
    QCOMPARE(Names(items.Ordered(order)), ordered);
    QCOMPARE(Names({items.First(order)}), QStringList {ordered.first()});
}

void TestItemOrder::namesWithoutItems_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("ordered");
    QTest::newRow("numbers by value") << QStringList {"/p/IMG_10.jpg", "/p/IMG_2.jpg", "/p/IMG_1.jpg"}
                                      << QStringList {"/p/IMG_1.jpg", "/p/IMG_2.jpg", "/p/IMG_10.jpg"};
    QTest::newRow("letter case does not separate")
        << QStringList {"/p/b.txt", "/p/C.txt", "/p/a.txt"} << QStringList {"/p/a.txt", "/p/b.txt", "/p/C.txt"};
    QTest::newRow("folder first, then name") << QStringList {"/p/b/1.txt", "/p/a/2.txt", "/p/a/10.txt", "/p/a.txt"}
                                             << QStringList {"/p/a.txt", "/p/a/2.txt", "/p/a/10.txt", "/p/b/1.txt"};
    QTest::newRow("equal names keep their order")
        << QStringList {"/p/A.txt", "/p/a.txt"} << QStringList {"/p/A.txt", "/p/a.txt"};
    QTest::newRow("Japanese names after Latin ones") << QStringList {"/p/写真2.jpg", "/p/写真10.jpg", "/p/photo.jpg"}
                                                     << QStringList {"/p/photo.jpg", "/p/写真2.jpg", "/p/写真10.jpg"};
}

// Paths that name nothing on disk (all files to the order) sort by folder and name alone.
void TestItemOrder::namesWithoutItems()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, ordered);
    QCOMPARE(InFileManagerOrder(given), ordered);
}

// The dates are read once per item, as progress shows; a read the user stops throws, and the
// next request goes on from the item where it stopped.
void TestItemOrder::datesReadOnceAndCancelled()
{
    TItemOrdering items(Paths({"IMG_10.jpg", "IMG_2.jpg", "a.txt"}));
    QList<int> asked;
    const TPlanProgress stopAtSecond = [&asked](int done, int total) {
        asked << done;
        return total == 3 && done < 1;
    };
    QVERIFY_THROWS_EXCEPTION(PlanCancelled, items.Ordered(TItemOrder::Taken, stopAtSecond));
    QCOMPARE(asked, (QList<int> {0, 1}));

    asked.clear();
    const TPlanProgress goOn = [&asked](int done, int) {
        asked << done;
        return true;
    };
    QCOMPARE(Names(items.Ordered(TItemOrder::Taken, goOn)), (QStringList {"IMG_10.jpg", "IMG_2.jpg", "a.txt"}));
    QCOMPARE(asked, (QList<int> {1, 2}));
    asked.clear();
    QCOMPARE(Names(items.Ordered(TItemOrder::Taken, goOn)), (QStringList {"IMG_10.jpg", "IMG_2.jpg", "a.txt"}));
    QVERIFY(asked.isEmpty());
    // The other date is read on its own.
    QCOMPARE(Names(items.Ordered(TItemOrder::Modified, goOn)), (QStringList {"IMG_2.jpg", "a.txt", "IMG_10.jpg"}));
    QCOMPARE(asked, (QList<int> {0, 1, 2}));
}

void TestItemOrder::words()
{
    for (const TItemOrder order : {TItemOrder::Given, TItemOrder::Name, TItemOrder::Taken, TItemOrder::Modified})
        QCOMPARE(ItemOrderFromWord(ItemOrderWord(order)), std::optional<TItemOrder>(order));
    QCOMPARE(ItemOrderWord(TItemOrder::Taken), QStringLiteral("taken"));
    QVERIFY(!ItemOrderFromWord(QStringLiteral("Name")));
    QVERIFY(!ItemOrderFromWord(QString()));
}

QTEST_GUILESS_MAIN(TestItemOrder)
#include "tst_itemorder.moc"
