/*
 * Runs pattern renames of whole batches against a small test store and a temporary folder, and
 * checks the names, files and counters they leave. A test fills the pattern table, makes its
 * items, has PlanBatch compose the targets and hands the plan to RunBatch, then reads back the
 * folder and the variables. Planning must leave the store as it was; running moves the counters
 * on, even in a dry run. Several tests hold the batch against a single drop or against the undo
 * step built from its result. The clock and the hook before a move are global, so cleanup clears
 * them.
 */
#include "../support/CaseFoldingFolder.h"
#include "../support/SystemTexts.h"
#include "BatchRename.h"
#include "Clock.h"
#include "DropRename.h"
#include "DropUndo.h"
#include "SystemPath.h"
#include "UnitData.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Hour, minute and second are all below ten, so a composed time shows whether its zeros are kept:
// 09:05:07 has to come out as 090507.
const QDateTime FixedNow(QDate(2026, 12, 15), QTime(9, 5, 7));

// Variables every test may link: two counters, a number, a date-time and a text.
constexpr int CounterA = 1;
// Both ids must match the vId values MakeStore inserts, since patterns link variables by number.
constexpr int CounterB = 2;

} // namespace

// Qt Test calls init and cleanup around each data row, so a row starts with a new store and an
// empty folder and may change either freely. A slot ending in _data supplies the rows for the slot
// of the same name without the ending.
class TestBatchRename : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void namesEqualGetPatternItemByItem_data();
    void namesEqualGetPatternItemByItem();
    void numberedWithinBatchAndOnDisk_data();
    void numberedWithinBatchAndOnDisk();
    void oneMomentForTheWholeBatch();
    void brokenCompositionEndsPlan_data();
    void brokenCompositionEndsPlan();

    void targetTakenBetweenPlanAndMove();
    void vanishedSourceFailsAlone();
    void cancelStopsBetweenItems();
    void cancelledPlanLeavesAllAsItWas();
    void dryRunMovesNothing();
    void batchOfOneEqualsDrop_data();
    void batchOfOneEqualsDrop();
    void undoStepPutsCountersBack_data();
    void undoStepPutsCountersBack();
    void caseOnlyRenames_data();
    void caseOnlyRenames();

private:
    void MakeStore();
    // Pattern 1; each part is "tId:vId:Data".
    void AddPattern(const QStringList& parts);
    void SetVariable(int vId, const QString& data);
    QString VariableData(int vId);
    // A name ending in "/" is made a folder, anything else a file holding its own name.
    void MakeItem(const QString& name);
    QByteArray ReadFile(const QString& name);
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    QStringList Paths(const QStringList& names) const;

    std::unique_ptr<TDataBase> m_database;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The clock is fixed before anything is composed; a test that needs another moment replaces it in
// its own body.
void TestBatchRename::init()
{
    Clock::SetNowForTesting([] { return FixedNow; });
    MakeStore();
}

// The hooks go first: those set by tests may capture locals of the test function by reference, and
// these are gone by now.
void TestBatchRename::cleanup()
{
    SetBeforeMoveForTesting({});
    Clock::SetNowForTesting({});
    m_database.reset();
    m_dir.reset();
}

// Also called in the middle of a test, by batchOfOneEqualsDrop, to start over with the same
// fixture. The pattern row it inserts has no parts yet; AddPattern supplies them.
void TestBatchRename::MakeStore()
{
    // Without this reset the assignment below would build the second store while the first, which
    // has the same name, still lives.
    m_database.reset();
    m_database = std::make_unique<TDataBase>(QStringLiteral("batch-test"));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QSqlQuery query(m_database->Connection());
    // Both counters start at 1, so a test that sets no variable gets 1 for its first item.
    QVERIFY(query.exec(QStringLiteral("INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES "
                                      "(1, 'a', 5, '1'), (2, 'b', 5, '1'), (3, 'num', 4, '42'), "
                                      "(4, 'when', 3, '2019/04/30 23:59:58'), (5, 'text', 2, 'txt')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'batch')")));
}

// Writes the parts in list order: Sort runs from 1 up. A vId of 0 links no variable, and the part
// then uses its own Data.
void TestBatchRename::AddPattern(const QStringList& parts)
{
    QSqlQuery query(m_database->Connection());
    QVERIFY(query.prepare(
        QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, :Sort, :tId, :Data, :vId)")));
    for (int i = 0; i < parts.size(); ++i) {
        const QStringList fields = parts[i].split(u':');
        // An empty Data still counts as a field, because split keeps empty parts: "1:0:" gives
        // three.
        QVERIFY(fields.size() >= 3);
        query.bindValue(QStringLiteral(":Sort"), i + 1);
        query.bindValue(QStringLiteral(":tId"), fields[0].toInt());
        query.bindValue(QStringLiteral(":vId"), fields[1].toInt());
        // Data may hold colons itself. "7:0:2001/02/03 4:05:06" splits into five fields, and
        // joining from the third on gives back "2001/02/03 4:05:06".
        query.bindValue(QStringLiteral(":Data"), fields.mid(2).join(u':'));
        QVERIFY(query.exec());
    }
}

// Writes straight through the connection, so the store's Modified flag stays as it is and tests
// can check it afterwards. The value is text, which lets a row give a counter "$D" or even
// "seven".
void TestBatchRename::SetVariable(int vId, const QString& data)
{
    QSqlQuery query(m_database->Connection());
    query.prepare(QStringLiteral("UPDATE VariablesTable SET Data = :Data WHERE vId = :vId"));
    query.bindValue(QStringLiteral(":Data"), data);
    query.bindValue(QStringLiteral(":vId"), vId);
    QVERIFY(query.exec());
}

// Reads the stored row afresh, so the tests compare what was really written to the store.
QString TestBatchRename::VariableData(int vId)
{
    QSqlQuery query(m_database->Connection());
    query.exec(QStringLiteral("SELECT Data FROM VariablesTable WHERE vId = %1").arg(vId));
    query.next();
    return query.value(0).toString();
}

void TestBatchRename::MakeItem(const QString& name)
{
    if (name.endsWith(u'/')) {
        QVERIFY(QDir(m_dir->path()).mkpath(name.chopped(1)));
        return;
    }
    const QString path = Path(name);
    // Names such as "x/1.txt" need their folder first; QFile does not create it.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The content names the item, so after a move it tells which item ended up under a given name.
    file.write(name.toUtf8());
}

// A file that cannot be opened yields "<missing>", which differs from an empty file and shows up
// plainly in a failed comparison.
QByteArray TestBatchRename::ReadFile(const QString& name)
{
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList TestBatchRename::Paths(const QStringList& names) const
{
    QStringList paths;
    // The slash only tells MakeItem to make a folder. Left on the path, it would make QFileInfo
    // take the folder itself as the parent and give an empty file name.
    for (const QString& name : names)
        paths << Path(name.endsWith(u'/') ? name.chopped(1) : name);
    return paths;
}

void TestBatchRename::namesEqualGetPatternItemByItem_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("counterA");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QStringList>("items");

    // The names differ in what follows the last dot: nothing at all, a second extension, capitals,
    // a name that starts with its dot, and a number. Some lie in subfolders, so the folder part of
    // the target is checked too.
    const QStringList mixed {"a.jpg", "noext", "x.tar.gz", "sub/b.JPG", "other/c.png", ".hidden", "photos.2024"};
    QStringList everyTemplate {"1:0:", "2:0:_", "3:0:-7", "4:0:7", "5:0:7"};
    // Kinds 6 to 20 go in with empty Data. Kind 7 comes again below with a date and time of its
    // own, so both cases are covered.
    for (int tId = 6; tId <= 20; ++tId)
        everyTemplate << QStringLiteral("%1:0:").arg(tId);
    everyTemplate << "7:0:2001/02/03 4:05:06"
                  << "21:0:11"
                  << "22:0:255"
                  << "23:0:4095";
    QTest::newRow("every template kind") << everyTemplate << "1" << FixedNow << mixed;
    QTest::newRow("linked number, date-time and text")
        << QStringList {"5:3:", "14:4:", "15:4:", "2:5:", "1:0:"} << "1" << FixedNow << mixed;
    // Starting at 998, the seven items carry the counter from three digits to four.
    QTest::newRow("counter linked twice")
        << QStringList {"5:1:", "2:0:-", "3:1:", "1:0:"} << "998" << FixedNow << mixed;
    QTest::newRow("two counters") << QStringList {"4:1:", "2:0:_", "22:2:"} << "-3" << FixedNow << mixed;
    // Seven items from 2147483645 on take the counter past 2147483647, the largest 32-bit value,
    // so plan and store must wrap alike.
    QTest::newRow("counter wraps") << QStringList {"3:1:", "2:0:_", "23:1:"} << "2147483645" << FixedNow << mixed;
    QTest::newRow("hex counter grows a digit") << QStringList {"21:1:"} << "$D" << FixedNow << mixed;
    // Midnight of 1 May 2019 is when Japan's Reiwa era began; variable 4 holds a time two seconds
    // earlier.
    QTest::newRow("era changes with the moment")
        << QStringList {"14:0:", "15:0:", "9:0:", "10:0:", "1:0:"} << "1" << QDateTime(QDate(2019, 5, 1), QTime(0, 0))
        << QStringList {"a.jpg", "b.jpg"};
    // With the counter at 5 the parts compose "v1.5", so the last dot comes from the pattern and
    // not from the item.
    QTest::newRow("a composed dot becomes the extension")
        << QStringList {"2:0:v1.", "3:1:"} << "5" << FixedNow << QStringList {"noext", "a.jpg", "dir.d/"};
}

// Each item gets the name a drop of it alone would get at that point: the plan leaves the store
// as it was, and the dry run leaves the counters where composing one by one does.
void TestBatchRename::namesEqualGetPatternItemByItem()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, counterA);
    QFETCH(QDateTime, moment);
    QFETCH(QStringList, items);

    // Captured by value, so the clock does not depend on the fetched local.
    Clock::SetNowForTesting([moment] { return moment; });
    AddPattern(parts);
    SetVariable(CounterA, counterA);
    // The items are not created on disk: names are composed from the paths alone, and nothing can
    // be taken, so no target may be numbered.
    const QStringList sources = Paths(items);
    const QString sourceBefore = m_database->SourceFileName;

    const TBatchPlan plan = PlanBatch(1, sources);

    QCOMPARE(plan.PatternId, 1);
    QCOMPARE(plan.PatternName, QStringLiteral("batch"));
    QCOMPARE(plan.Moment, moment);
    QCOMPARE(VariableData(CounterA), counterA);
    QCOMPARE(VariableData(CounterB), QStringLiteral("1"));
    QVERIFY(!m_database->Modified);
    // Composing takes its item from SourceFileName, as the loop below does, so a plan that worked
    // through the list must leave this field as it found it.
    QCOMPARE(m_database->SourceFileName, sourceBefore);
    QCOMPARE(plan.Items.size(), size_t(items.size()));
    for (int k = 0; k < sources.size(); ++k) {
        // GetPattern serves as the measure here. It composes for the item in SourceFileName and
        // moves the stored counters on, so the loop has to follow the order of the items.
        m_database->SourceFileName = sources[k];
        const QString expected = QFileInfo(sources[k]).path() + u'/' + m_database->GetPattern(1);
        QCOMPARE(plan.Items[k].Source, sources[k]);
        QCOMPARE(plan.Items[k].Target, expected);
        QVERIFY(!plan.Items[k].Numbered);
    }
    const QString composedA = VariableData(CounterA);
    const QString composedB = VariableData(CounterB);

    // The loop has used up the counters. They go back to the values the plan was made with, so
    // that the dry run ends where the loop did only if it counts the same way.
    SetVariable(CounterA, counterA);
    SetVariable(CounterB, QStringLiteral("1"));
    const TBatchResult dry = RunBatch(plan, TRenameMode::DryRun);
    QCOMPARE(dry.Items.size(), plan.Items.size());
    QCOMPARE(VariableData(CounterA), composedA);
    QCOMPARE(VariableData(CounterB), composedB);
}

void TestBatchRename::numberedWithinBatchAndOnDisk_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QStringList>("occupants");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("targets"); // " *" marks a numbered one

    // Here the numbers follow the order of the items: the first gets the plain name, the next two
    // (1) and (2).
    QTest::newRow("one name for all") << QStringList {"2:0:b"} << QStringList {}
                                      << QStringList {"1.txt", "2.txt", "3.txt"}
                                      << QStringList {"b.txt", "b (1).txt *", "b (2).txt *"};
    // A folder holds a name as well as a file does: "b (2).txt" is one here, so the second item
    // goes on to (3).
    QTest::newRow("taken on disk and in the batch")
        << QStringList {"2:0:b"} << QStringList {"b.txt", "b (2).txt/"} << QStringList {"1.txt", "2.txt"}
        << QStringList {"b (1).txt *", "b (3).txt *"};
    QTest::newRow("other extension, other name")
        << QStringList {"2:0:b"} << QStringList {} << QStringList {"1.txt", "2.jpg", "3.txt"}
        << QStringList {"b.txt", "b.jpg", "b (1).txt *"};
    // Names are told apart by folder: the file y/b.txt forces a number in y, while x/b.txt is
    // still free for the first item.
    QTest::newRow("folders keep their own names")
        << QStringList {"2:0:b"} << QStringList {"y/b.txt"} << QStringList {"x/1.txt", "y/1.txt", "x/2.txt"}
        << QStringList {"x/b.txt", "y/b (1).txt *", "x/b (1).txt *"};
    // An item whose name comes out as it is keeps it; the other takes the next number.
    QTest::newRow("an item keeps its own name")
        << QStringList {"2:0:b"} << QStringList {} << QStringList {"a.txt", "b.txt"}
        << QStringList {"b (1).txt *", "b.txt"};
    QTest::newRow("own name") << QStringList {"1:0:"} << QStringList {} << QStringList {"a.txt", "b.txt"}
                              << QStringList {"a.txt", "b.txt"};
    QTest::newRow("a folder among files") << QStringList {"2:0:b"} << QStringList {} << QStringList {"1", "d/", "2"}
                                          << QStringList {"b", "b (1) *", "b (2) *"};
    // The number in brackets does not touch the counter. The second item composes b2.txt, finds it
    // taken and becomes "b2 (1).txt", and the third still gets counter value 3.
    QTest::newRow("counter keeps names apart")
        << QStringList {"2:0:b", "3:1:"} << QStringList {"b2.txt"} << QStringList {"1.txt", "2.txt", "3.txt"}
        << QStringList {"b1.txt", "b2 (1).txt *", "b3.txt"};

    // Fifty items to one name past numbers held on disk: each item takes the lowest number
    // still free, however many items took the name before it. An item of the batch leaves its
    // name "b (45).txt", which is free for another.
    QStringList fifty;
    for (int k = 1; k < 50; ++k)
        fifty << QStringLiteral("%1.txt").arg(k);
    // The fiftieth item. It composes b.txt like the others and, being the 21st in the list,
    // becomes "b (23).txt"; the name it leaves goes to the 42nd item.
    fifty.insert(20, QStringLiteral("b (45).txt"));
    QStringList fiftyTargets {"b.txt", "b (2).txt *"};
    // On disk 1, 3, 4 and 40 are taken, so after the plain name and (2) the numbers run from 5
    // without 40. Forty-eight of them are needed, which ends the list at (53).
    for (int n = 5; fiftyTargets.size() < 50; ++n) {
        if (n != 40)
            fiftyTargets << QStringLiteral("b (%1).txt *").arg(n);
    }
    QTest::newRow("fifty to one name") << QStringList {"2:0:b"}
                                       << QStringList {"b (1).txt", "b (3).txt", "b (4).txt", "b (40).txt/"} << fifty
                                       << fiftyTargets;
}

// Checks the plan first and then the real run, which must reach the same targets when nobody
// interferes.
void TestBatchRename::numberedWithinBatchAndOnDisk()
{
    QFETCH(QStringList, parts);
    QFETCH(QStringList, occupants);
    QFETCH(QStringList, items);
    QFETCH(QStringList, targets);

    AddPattern(parts);
    for (const QString& name : occupants + items)
        MakeItem(name);

    const TBatchPlan plan = PlanBatch(1, Paths(items));

    QStringList planned;
    for (const TBatchItem& item : plan.Items)
        planned << QDir(m_dir->path()).relativeFilePath(item.Target) + (item.Numbered ? " *" : "");
    // The mark comes from Numbered, so a right name with a wrong flag fails too.
    QCOMPARE(planned, targets);

    const TBatchResult result = RunBatch(plan);
    QStringList moved;
    for (size_t k = 0; k < result.Items.size(); ++k) {
        QVERIFY2(result.Items[k].Moved, qPrintable(result.Items[k].Reason));
        QCOMPARE(result.Items[k].Target, plan.Items[k].Target);
        // Folders have no content to read. For a file, the content proves that item k, and not
        // another of the batch, got target k.
        if (!items[k].endsWith(u'/'))
            QCOMPARE(ReadFile(QDir(m_dir->path()).relativeFilePath(result.Items[k].Target)), items[k].toUtf8());
    }
}

// The date and time is read once: a clock that moves on between items changes no name.
void TestBatchRename::oneMomentForTheWholeBatch()
{
    int reads = 0;
    // Each read returns one second more than the last, so a second read would show both in the
    // count and in the composed seconds.
    Clock::SetNowForTesting([&reads] { return FixedNow.addSecs(reads++); });
    AddPattern({"11:0:", "12:0:", "13:0:", "2:0:_", "3:1:"});
    const QStringList sources = Paths({"a.jpg", "b.jpg", "c.jpg"});

    const TBatchPlan plan = PlanBatch(1, sources);
    QCOMPARE(plan.Moment, FixedNow);
    QCOMPARE(reads, 1);
    QStringList names;
    for (const TBatchItem& item : plan.Items)
        names << QFileInfo(item.Target).fileName();
    QCOMPARE(names, QStringList({"090507_1.jpg", "090507_2.jpg", "090507_3.jpg"}));

    const QDateTime given(QDate(2024, 7, 12), QTime(22, 59, 0));
    // A moment passed in replaces the clock, so the number of reads stays at 1. The last name ends
    // in _3 again because the first plan left the counter at 1.
    const TBatchPlan atGiven = PlanBatch(1, sources, given);
    QCOMPARE(atGiven.Moment, given);
    QCOMPARE(QFileInfo(atGiven.Items.back().Target).fileName(), QStringLiteral("225900_3.jpg"));
    QCOMPARE(reads, 1);
}

void TestBatchRename::brokenCompositionEndsPlan_data()
{
    // A name in badItem is added as a third item after two good ones; empty means the pattern or
    // its variable is what breaks.
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("badItem");

    QTest::newRow("bar in composed name") << QStringList {"2:0:a|b", "3:1:"} << "7"
                                          << "";
    QTest::newRow("counter that is no number") << QStringList {"2:0:a", "3:1:"} << "seven"
                                               << "";
    // A text part linked to variable 3, which is stored as a number.
    QTest::newRow("format that does not fit") << QStringList {"2:0:a", "2:3:"} << "7"
                                              << "";
    // The fault lies in the last item, so names for the first two may have been composed already,
    // and still the counter must read 7 afterwards.
    QTest::newRow("one item's own name holds a quote") << QStringList {"1:0:", "3:1:"} << "7"
                                                       << "say \"hi\".txt";
}

void TestBatchRename::brokenCompositionEndsPlan()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, counter);
    QFETCH(QString, badItem);

    AddPattern(parts);
    SetVariable(CounterA, counter);
    QStringList items {"a.txt", "b.txt"};
    if (!badItem.isEmpty())
        items << badItem;
    for (const QString& item : items)
        MakeItem(item);

    const QStringList sources = Paths(items);
    QVERIFY_THROWS_EXCEPTION(StoreError, PlanBatch(1, sources));
    // The same call passes both checks, as an InvalidNameError can be caught as a StoreError. It
    // lets a caller tell a bad name from other failures.
    if (!badItem.isEmpty())
        QVERIFY_THROWS_EXCEPTION(InvalidNameError, PlanBatch(1, sources));

    // One bad item ends the whole plan: no counter has moved, the store is not marked as changed,
    // and the files keep their names.
    QCOMPARE(VariableData(CounterA), counter);
    QVERIFY(!m_database->Modified);
    items.sort();
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), items);
}

// Another program takes a planned name before its item's turn: that item takes the next
// number no other item of the batch is to take, the others keep their planned names.
void TestBatchRename::targetTakenBetweenPlanAndMove()
{
    AddPattern({"2:0:b"});
    for (const char* name : {"1.txt", "2.txt", "3.txt"})
        MakeItem(name);
    const TBatchPlan plan = PlanBatch(1, Paths({"1.txt", "2.txt", "3.txt"}));
    QStringList attempts;
    SetBeforeMoveForTesting([&](const QString& target) {
        attempts << QFileInfo(target).fileName();
        // Only the first attempt meets an intruder. NewOnly fails if the file exists, so it also
        // proves that the planned name was free until now.
        if (attempts.size() == 1) {
            QFile intruder(target);
            QVERIFY(intruder.open(QIODevice::NewOnly));
            intruder.write("intruder");
        }
    });

    const TBatchResult result = RunBatch(plan);

    // The first item fails on b.txt and skips (1) and (2), since these are planned for the other
    // two although nothing holds them yet. It takes (3), and the rest go as planned.
    QCOMPARE(attempts, QStringList({"b.txt", "b (3).txt", "b (1).txt", "b (2).txt"}));
    QCOMPARE(result.Items[0].Target, Path("b (3).txt"));
    QVERIFY(result.Items[0].Moved && result.Items[1].Moved && result.Items[2].Moved);
    QCOMPARE(ReadFile("b.txt"), QByteArray("intruder"));
    QCOMPARE(ReadFile("b (3).txt"), QByteArray("1.txt"));
    QCOMPARE(ReadFile("b (1).txt"), QByteArray("2.txt"));
    QCOMPARE(ReadFile("b (2).txt"), QByteArray("3.txt"));
    // The bytes an outcome carries for its output line are its own paths' bytes: the planned
    // target's are not given for a target taken meanwhile.
    for (const TBatchOutcome& outcome : result.Items) {
        QCOMPARE(outcome.SourceNative, SystemPath::ToNative(outcome.Source));
        QVERIFY(outcome.TargetNative.isEmpty() || outcome.TargetNative == SystemPath::ToNative(outcome.Target));
    }
    // An item that got its planned target does carry the native bytes; the check in the loop alone
    // would accept an empty value.
    QCOMPARE(result.Items[1].TargetNative, SystemPath::ToNative(Path("b (1).txt")));
}

// The failed item keeps the system's reason; the counters count it as attempted, once,
// as a single drop whose move fails does.
void TestBatchRename::vanishedSourceFailsAlone()
{
    AddPattern({"2:0:photo", "3:1:"});
    SetVariable(CounterA, "7");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        MakeItem(name);
    const TBatchPlan plan = PlanBatch(1, Paths({"a.jpg", "b.jpg", "c.jpg"}));
    QVERIFY(QFile::remove(Path("b.jpg")));
    // Each outcome is reported before the next item is tried.
    QStringList reported;
    const TBatchReport report = [&](const TBatchOutcome& outcome) {
        reported << QFileInfo(outcome.Target).fileName() + (outcome.Moved ? "" : " failed");
        // photo9.jpg may exist only by the third report. If outcomes were gathered and reported at
        // the end, it would already be there at the first.
        QCOMPARE(QFileInfo::exists(Path("photo9.jpg")), reported.size() == 3);
    };

    const TBatchResult result = RunBatch(plan, TRenameMode::Move, {}, report);

    QVERIFY(!result.Cancelled);
    QCOMPARE(result.Items.size(), size_t(3));
    QVERIFY(result.Items[0].Moved && !result.Items[1].Moved && result.Items[2].Moved);
    QCOMPARE(result.Items[1].Reason, MissingFileText());
    QCOMPARE(result.Items[1].Target, Path("photo8.jpg"));
    QCOMPARE(ReadFile("photo7.jpg"), QByteArray("a.jpg"));
    QVERIFY(!QFileInfo::exists(Path("photo8.jpg")));
    QCOMPARE(ReadFile("photo9.jpg"), QByteArray("c.jpg"));
    // Three items were tried from 7 on, the failed one included, so the counter stands at 10 and
    // photo8 stays a gap.
    QCOMPARE(VariableData(CounterA), QStringLiteral("10"));
    QVERIFY(m_database->Modified);
    QCOMPARE(reported, QStringList({"photo7.jpg", "photo8.jpg failed", "photo9.jpg"}));
}

// The callback is asked before each item with the number done so far. A no at 2 of 4 leaves the
// first two moved, and the counter goes from 1 to 3 for these two alone.
void TestBatchRename::cancelStopsBetweenItems()
{
    AddPattern({"2:0:photo", "3:1:"});
    const QStringList items {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
    for (const QString& name : items)
        MakeItem(name);
    const TBatchPlan plan = PlanBatch(1, Paths(items));
    QList<QPair<int, int>> calls;

    const TBatchResult result = RunBatch(plan, TRenameMode::Move, [&calls](int done, int total) {
        calls << qMakePair(done, total);
        return done < 2;
    });

    QVERIFY(result.Cancelled);
    QCOMPARE(calls, (QList<QPair<int, int>> {{0, 4}, {1, 4}, {2, 4}}));
    QCOMPARE(result.Items.size(), size_t(2));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({"c.jpg", "d.jpg", "photo1.jpg", "photo2.jpg"}));
    QCOMPARE(VariableData(CounterA), QStringLiteral("3"));

    // Cancelled before the first item: nothing is written.
    m_database->Modified = false;
    // The first run marked the store as changed, hence the reset above. This plan composes a name,
    // but as no item was begun the counter stays at 3.
    const TBatchResult none
        = RunBatch(PlanBatch(1, Paths({"c.jpg"})), TRenameMode::Move, [](int, int) { return false; });
    QVERIFY(none.Cancelled && none.Items.empty());
    QCOMPARE(VariableData(CounterA), QStringLiteral("3"));
    QVERIFY(!m_database->Modified);
}

void TestBatchRename::cancelledPlanLeavesAllAsItWas()
{
    AddPattern({"2:0:photo", "3:1:"});
    const QStringList items {"a.jpg", "b.jpg", "c.jpg"};
    for (const QString& name : items)
        MakeItem(name);
    m_database->Modified = false;
    QList<QPair<int, int>> calls;

    // A cancelled plan throws, unlike a cancelled run, which returns the outcomes it has: half a
    // plan is never handed out.
    QVERIFY_THROWS_EXCEPTION(PlanCancelled, PlanBatch(1, Paths(items), {}, [&calls](int done, int total) {
                                 calls << qMakePair(done, total);
                                 return done < 2;
                             }));

    // Asked before each name is composed, and stopped before the third.
    QCOMPARE(calls, (QList<QPair<int, int>> {{0, 3}, {1, 3}, {2, 3}}));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), items);
    QCOMPARE(VariableData(CounterA), QStringLiteral("1"));
    QVERIFY(!m_database->Modified);
}

void TestBatchRename::dryRunMovesNothing()
{
    AddPattern({"2:0:b"});
    const QStringList items {"1.txt", "2.txt"};
    for (const QString& name : items)
        MakeItem(name);
    const TBatchPlan plan = PlanBatch(1, Paths(items));
    // Fails the test as soon as a move is attempted, even one that would leave the folder looking
    // the same.
    SetBeforeMoveForTesting([](const QString&) { QFAIL("a dry run attempts no move"); });

    const TBatchResult result = RunBatch(plan, TRenameMode::DryRun);

    QCOMPARE(result.Items.size(), size_t(2));
    QCOMPARE(result.Items[1].Target, Path("b (1).txt"));
    // A dry run leaves Moved false with no Reason, whereas a failed item has a Reason as well.
    // Moved alone does not tell the two apart.
    QVERIFY(!result.Items[0].Moved && result.Items[0].Reason.isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), items);
}

void TestBatchRename::batchOfOneEqualsDrop_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QStringList>("occupants");
    QTest::addColumn<QString>("source");

    QTest::newRow("free name") << QStringList {"2:0:b", "3:1:"} << "7" << QStringList {} << "a.txt";
    QTest::newRow("taken up to (2)") << QStringList {"2:0:b"} << "7" << QStringList {"b.txt", "b (1).txt", "b (2)/"}
                                     << "a.txt";
    // A single item is enough to carry the counter over its upper end, so both ways must wrap to
    // the same value.
    QTest::newRow("counter at its largest")
        << QStringList {"2:0:n", "5:1:"} << "2147483647" << QStringList {} << "a.txt";
    QTest::newRow("dotted folder") << QStringList {"2:0:album"} << "7" << QStringList {"album.2024"} << "photos.2024/";
    // An empty source means that the item is never created, so both ways have to fail alike,
    // counter included.
    QTest::newRow("vanished source") << QStringList {"2:0:b", "3:1:"} << "7" << QStringList {} << "";
}

// The same fixture renamed by a drop and by a batch of one ends with the same files and counters.
void TestBatchRename::batchOfOneEqualsDrop()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, counter);
    QFETCH(QStringList, occupants);
    QFETCH(QString, source);

    // What can be compared between two runs in different folders. It holds plain values, because
    // the store and folder of the first run are gone once the second starts.
    struct TEnd
    {
        bool Moved;
        QString Target;
        bool ReasonGiven;
        QString Counter;
        bool Modified;
        QStringList Entries;
    };
    // Builds the whole fixture anew on each call, so the second way does not meet files or
    // counters left by the first.
    const auto renameBy = [&](bool batch) -> TEnd {
        MakeStore();
        AddPattern(parts);
        SetVariable(CounterA, counter);
        for (const QString& name : occupants)
            MakeItem(name);
        const QString item = source.isEmpty() ? QStringLiteral("gone.txt") : source;
        if (!source.isEmpty())
            MakeItem(source);
        const QString path = Paths({item}).constFirst();
        TEnd end {};
        if (batch) {
            const TBatchResult result = RunBatch(PlanBatch(1, {path}));
            end.Moved = result.Items[0].Moved;
            end.Target = result.Items[0].Target;
            end.ReasonGiven = !result.Items[0].Reason.isEmpty();
        } else {
            // A drop finds its item in the store's SourceFileName, while the batch gets the path
            // as an argument.
            m_database->SourceFileName = path;
            const TRenameResult result = RenameDropped(1, {});
            end.Moved = result.Moved;
            end.Target = result.Target;
            end.ReasonGiven = !result.Reason.isEmpty();
        }
        // The two temporary folders have different paths, so targets are compared relative to
        // them.
        end.Target = QDir(m_dir->path()).relativeFilePath(end.Target);
        end.Counter = VariableData(CounterA);
        end.Modified = m_database->Modified;
        end.Entries = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        return end;
    };

    const TEnd dropped = renameBy(false);
    const TEnd batched = renameBy(true);
    QCOMPARE(batched.Moved, dropped.Moved);
    QCOMPARE(batched.Target, dropped.Target);
    QCOMPARE(batched.ReasonGiven, dropped.ReasonGiven);
    QCOMPARE(batched.Counter, dropped.Counter);
    QCOMPARE(batched.Modified, dropped.Modified);
    QCOMPARE(batched.Entries, dropped.Entries);
}

void TestBatchRename::undoStepPutsCountersBack_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("counting") << "7"
                              << "9";
    // Two items take the counter from 2147483647 to -2147483648 and on to -2147483647. Undo has to
    // go back over the same edge.
    QTest::newRow("wrapped past the largest") << "2147483647"
                                              << "-2147483647";
}

// The undo step of a batch: undo puts the counter back where it stood, also across its wrap,
// and redo where the batch left it; the items go back and forth.
void TestBatchRename::undoStepPutsCountersBack()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    AddPattern({"2:0:n", "5:1:"});
    SetVariable(CounterA, before);
    const QStringList items {"1.txt", "2.txt"};
    for (const QString& name : items)
        MakeItem(name);
    const TBatchPlan plan = PlanBatch(1, Paths(items));
    TDropStep step = BatchDropStep(plan, RunBatch(plan));
    QCOMPARE(step.Items.size(), size_t(2));
    QCOMPARE(VariableData(CounterA), after);
    // Noted before the undo, so that redo is held to the names the batch really gave.
    const QStringList renamed = QDir(m_dir->path()).entryList(QDir::Files, QDir::Name);

    // The batch has set the flag already; cleared here, it shows that the undo marks the store as
    // changed too.
    m_database->Modified = false;
    const TStepOutcome undone = UndoDropStep(step);
    QCOMPARE(undone.Moves.Items.size(), size_t(2));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), items);
    QCOMPARE(VariableData(CounterA), before);
    QVERIFY(m_database->Modified);

    const TStepOutcome redone = RedoDropStep(step);
    // Undo freed the batch's names and nobody took them, so redo must get them back without a
    // number.
    QVERIFY(redone.Numbered.empty());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), renamed);
    QCOMPARE(VariableData(CounterA), after);
}

// Lets the enum pass through addColumn and QFETCH, which need it as a metatype; it has to stand
// before their first use.
Q_DECLARE_METATYPE(TCaseFoldingFolder::TKind)

// On a file system that folds case, a name only the case changes on is the item's own: files and
// a folder are renamed in place, not numbered, while a name another item holds in another case
// still is. Undo and redo move them between their spellings.
void TestBatchRename::caseOnlyRenames_data()
{
    QTest::addColumn<TCaseFoldingFolder::TKind>("kind");
    QTest::newRow("faked") << TCaseFoldingFolder::TKind::Faked;
    QTest::newRow("vfat") << TCaseFoldingFolder::TKind::Vfat;
}

void TestBatchRename::caseOnlyRenames()
{
    QFETCH(TCaseFoldingFolder::TKind, kind);
    const TCaseFoldingFolder folder(kind);
    // A folder that cannot be had on this machine gives its reason here, and the row is skipped
    // instead of failing.
    if (!folder.Skip().isEmpty())
        QSKIP(qPrintable(folder.Skip()));
    AddPattern({"2:0:img", "3:1:"});
    const QStringList before {"IMG1.JPG", "IMG2.JPG", "IMG3", "IMG4.jpg", "X.JPG"};
    QVERIFY(QDir(folder.Path()).mkdir(QStringLiteral("IMG3")));
    for (const QString& name : {QStringLiteral("IMG1.JPG"), QStringLiteral("IMG2.JPG"), QStringLiteral("IMG4.jpg"),
                                QStringLiteral("X.JPG")}) {
        QFile file(folder.FilePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(folder.Names(), before);

    // IMG4.jpg is left out on purpose of the batch. The counter gives X.JPG the name img4.JPG,
    // which is the same name as IMG4.jpg once case is folded, so it must become "img4 (1).JPG".
    const TBatchPlan plan = PlanBatch(
        1,
        {folder.FilePath("IMG1.JPG"), folder.FilePath("IMG2.JPG"), folder.FilePath("IMG3"), folder.FilePath("X.JPG")});
    QStringList targets;
    for (const TBatchItem& item : plan.Items)
        targets << item.Target.mid(folder.Path().size() + 1) + (item.Numbered ? " *" : "");
    QCOMPARE(targets, QStringList({"img1.JPG", "img2.JPG", "img3", "img4 (1).JPG *"}));
    const TBatchResult result = RunBatch(plan);
    for (const TBatchOutcome& outcome : result.Items)
        QVERIFY2(outcome.Moved, qPrintable(outcome.Reason));
    // The three items that changed only in case have their new spelling and no number, and
    // IMG4.jpg is untouched. Capitals come first in this order.
    const QStringList after {"IMG4.jpg", "img1.JPG", "img2.JPG", "img3", "img4 (1).JPG"};
    QCOMPARE(folder.Names(), after);

    TDropStep step = BatchDropStep(plan, result);
    UndoDropStep(step);
    QCOMPARE(folder.Names(), before);
    const TStepOutcome redone = RedoDropStep(step);
    QVERIFY(redone.Numbered.empty());
    QCOMPARE(folder.Names(), after);
}

// The tests need no window system, so a plain core application runs them. The moc output is
// included after the class because Q_OBJECT stands in a source file here.
QTEST_GUILESS_MAIN(TestBatchRename)
#include "tst_batchrename.moc"
