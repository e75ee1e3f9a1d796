#include "../support/SystemTexts.h"
#include "BatchRename.h"
#include "Clock.h"
#include "DropUndo.h"
#include "Journal.h"
#include "JournalUndo.h"
#include "MoveOrder.h"
#include "UnitData.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int Counter = 1;

// "name=what it held before the batch" for every file below folder, sorted.
QStringList Listing(const QString& folder)
{
    QStringList entries;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        const QByteArray held = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<link>");
        entries << QDir(folder).relativeFilePath(path) + u'=' + QString::fromUtf8(held);
    }
    entries.sort();
    return entries;
}

// Names b1.txt ... bN.txt, and the listing after each took the counter from start on.
QStringList Numbered(int count, int first = 1)
{
    QStringList names;
    for (int k = first; k < first + count; ++k)
        names << QStringLiteral("b%1.txt").arg(k);
    return names;
}

QStringList ShiftedListing(int count, int by)
{
    QStringList entries;
    for (int k = 1; k <= count; ++k)
        entries << QStringLiteral("b%1.txt=b%2.txt").arg(k + by).arg(k);
    entries.sort();
    return entries;
}

} // namespace

class TestBatchOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void orderOfMoves_data();
    void orderOfMoves();
    void renumberInPlace_data();
    void renumberInPlace();
    void itemRemovedInTheMiddleOfAChain_data();
    void itemRemovedInTheMiddleOfAChain();
    void stopInsideACircle();
    void planProgressMayCancel();
    void parkedItemNeverStaysParked_data();
    void parkedItemNeverStaysParked();
    void planSeesNamesAsTheMove_data();
    void planSeesNamesAsTheMove();
    void killedShiftRecovers_data();
    void killedShiftRecovers();

private:
    // Pattern "b" and the counter, from start.
    void MakeStore(const QString& start);
    void SetCounter(const QString& value);
    void MakeItems(const QStringList& names);
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    QStringList Paths(const QStringList& names) const;
    // "source -> target" of each outcome, as reported.
    static QString Line(const TBatchOutcome& outcome);

    std::unique_ptr<TDataBase> m_database;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_journalDir;
};

void TestBatchOrder::init()
{
    Clock::SetNowForTesting([] { return QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)); });
    m_dir = std::make_unique<QTemporaryDir>();
    m_journalDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_journalDir->isValid());
}

void TestBatchOrder::cleanup()
{
    SetBeforeMoveForTesting({});
    Clock::SetNowForTesting({});
    m_database.reset();
    m_dir.reset();
    m_journalDir.reset();
}

void TestBatchOrder::MakeStore(const QString& start)
{
    m_database.reset();
    m_database = std::make_unique<TDataBase>(QStringLiteral("order-test"));
    QSqlQuery query(m_database->Connection());
    QVERIFY(query.exec(QStringLiteral("INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'a', 5, '1')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'batch')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES "
                                      "(1, 1, 2, 'b', 0), (1, 2, 3, '', 1)")));
    SetCounter(start);
}

void TestBatchOrder::SetCounter(const QString& value)
{
    QSqlQuery query(m_database->Connection());
    query.prepare(QStringLiteral("UPDATE VariablesTable SET Data = :Data WHERE vId = :vId"));
    query.bindValue(QStringLiteral(":Data"), value);
    query.bindValue(QStringLiteral(":vId"), Counter);
    QVERIFY(query.exec());
}

void TestBatchOrder::MakeItems(const QStringList& names)
{
    for (const QString& name : names) {
        const QString path = Path(name);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::NewOnly));
        file.write(name.toUtf8());
    }
}

QStringList TestBatchOrder::Paths(const QStringList& names) const
{
    QStringList paths;
    for (const QString& name : names)
        paths << Path(name);
    return paths;
}

QString TestBatchOrder::Line(const TBatchOutcome& outcome)
{
    return outcome.Source + QStringLiteral(" -> ") + outcome.Target + (outcome.Reason.isEmpty() ? "" : " : ")
        + outcome.Reason;
}

void TestBatchOrder::orderOfMoves_data()
{
    QTest::addColumn<QStringList>("from");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QString>("steps"); // "3" moves item 3, "p3" parks it, "u3" gives it its name

    QTest::newRow("free targets in the order given") << QStringList {"a", "b"} << QStringList {"x", "y"} << "0 1";
    QTest::newRow("chain from its free end") << QStringList {"a", "b", "c"} << QStringList {"b", "c", "d"} << "2 1 0";
    QTest::newRow("chain entered in the middle")
        << QStringList {"b", "a", "c"} << QStringList {"c", "b", "d"} << "2 0 1";
    QTest::newRow("swap") << QStringList {"a", "b"} << QStringList {"b", "a"} << "p0 1 u0";
    QTest::newRow("three in a circle") << QStringList {"a", "b", "c"} << QStringList {"c", "a", "b"} << "p0 1 2 u0";
    // Two items meant for one name (an undo of items renamed apart since): the one outside
    // the circle comes after it, and finds the name taken.
    QTest::newRow("tail into a circle") << QStringList {"t", "a", "b"} << QStringList {"a", "b", "a"} << "p1 2 u1 0";
    // Windows' keys fold case: "A.txt" -> "a.txt" is its own name there, and waits for no one.
    QTest::newRow("own name in another case")
        << QStringList {"b.txt", "a.txt"} << QStringList {"c.txt", "a.txt"} << "0 1";
    QTest::newRow("an item that does not move") << QStringList {"a", "", "b"} << QStringList {"b", "", "c"} << "2 0 1";
}

// Each item after the one that holds its target; a circle through one parked item.
void TestBatchOrder::orderOfMoves()
{
    QFETCH(QStringList, from);
    QFETCH(QStringList, to);
    QFETCH(QString, steps);

    QStringList order;
    for (const TMoveStep& step :
         OrderMoves(std::vector<QString>(from.begin(), from.end()), std::vector<QString>(to.begin(), to.end()))) {
        const char* kind = step.Kind == TMoveStep::TKind::ToTemporary ? "p"
            : step.Kind == TMoveStep::TKind::FromTemporary            ? "u"
                                                                      : "";
        order << kind + QString::number(step.Index);
    }
    QCOMPARE(order.join(u' '), steps);
}

void TestBatchOrder::renumberInPlace_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("outside");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("after");

    for (const int count : {3, 5, 1000}) {
        QTest::addRow("shift up by one, %d items", count)
            << "2" << QStringList {} << Numbered(count) << ShiftedListing(count, 1);
        QTest::addRow("shift down by one, %d items", count)
            << "0" << QStringList {} << Numbered(count) << ShiftedListing(count, -1);
    }
    QTest::newRow("swap") << "1" << QStringList {} << QStringList {"b2.txt", "b1.txt"}
                          << QStringList {"b1.txt=b2.txt", "b2.txt=b1.txt"};
    QTest::newRow("three in a circle") << "1" << QStringList {} << QStringList {"b2.txt", "b3.txt", "b1.txt"}
                                       << QStringList {"b1.txt=b2.txt", "b2.txt=b3.txt", "b3.txt=b1.txt"};
    // The file outside the batch keeps its name; only the item meant for it is numbered.
    QTest::newRow("chain into an outside file") << "2" << QStringList {"b3.txt"} << QStringList {"b1.txt", "b2.txt"}
                                                << QStringList {"b2.txt=b1.txt", "b3 (1).txt=b2.txt", "b3.txt=b3.txt"};
    QTest::newRow("an item onto its own name") << "1" << QStringList {} << QStringList {"b1.txt", "b5.txt", "b2.txt"}
                                               << QStringList {"b1.txt=b1.txt", "b2.txt=b5.txt", "b3.txt=b2.txt"};
    // Linux tells the two apart: B1.txt's new name is b1.txt's old one, free once it moved on.
    QTest::newRow("names differing only in case")
        << "1" << QStringList {} << QStringList {"B1.txt", "b1.txt"} << QStringList {"b1.txt=B1.txt", "b2.txt=b1.txt"};
    QTest::newRow("two folders") << "1" << QStringList {} << QStringList {"x/b2.txt", "y/b1.txt", "x/b1.txt"}
                                 << QStringList {"x/b1.txt=x/b2.txt", "x/b3.txt=x/b1.txt", "y/b2.txt=y/b1.txt"};
}

// Each item gets exactly its planned name, the dry run reports what the real run does in the
// same order, and the window's undo, its redo and the journal's undo each put every name back.
void TestBatchOrder::renumberInPlace()
{
    QFETCH(QString, start);
    QFETCH(QStringList, outside);
    QFETCH(QStringList, items);
    QFETCH(QStringList, after);

    MakeStore(start);
    MakeItems(outside + items);
    const QStringList before = Listing(m_dir->path());
    const TBatchPlan plan = PlanBatch(1, Paths(items));
    QStringList dry;
    RunBatch(plan, TRenameMode::DryRun, {}, [&](const TBatchOutcome& outcome) { dry << Line(outcome); });
    QCOMPARE(Listing(m_dir->path()), before);

    const TJournal journal(m_journalDir->path());
    TJournalWriter writer(&journal, TJournalKind::Rename, 0, QStringLiteral("p"), plan.PatternName);
    QStringList real;
    const std::optional<TBatchResult> result
        = RunJournaledBatch(plan, writer, {}, [&](const TBatchOutcome& outcome) { real << Line(outcome); });
    QVERIFY(result);
    QCOMPARE(real, dry);
    QCOMPARE(Listing(m_dir->path()), after);
    for (size_t k = 0; k < result->Items.size(); ++k) {
        QCOMPARE(result->Items[k].Index, int(k));
        QVERIFY(result->Items[k].Moved);
        QCOMPARE(result->Items[k].Target, plan.Items[k].Target);
    }

    TDropStep step = BatchDropStep(plan, *result, writer.Identities(), writer.BatchId());
    UndoDropStep(step);
    QCOMPARE(Listing(m_dir->path()), before);
    RedoDropStep(step);
    QCOMPARE(Listing(m_dir->path()), after);
    const std::optional<TJournalBatch> recorded = journal.Batch(writer.BatchId());
    QVERIFY(recorded && recorded->Ended);
    const TJournalUndoResult undone = UndoJournalBatch(&journal, *recorded);
    QVERIFY(!undone.Refused);
    QCOMPARE(Listing(m_dir->path()), before);
}

void TestBatchOrder::itemRemovedInTheMiddleOfAChain_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QStringList>("after");

    // b3 goes before its move: b2 takes b3's name all the same, since nothing holds it.
    QTest::newRow("shift up") << Numbered(5) << "b3.txt"
                              << QStringList {"b2.txt=b1.txt", "b3.txt=b2.txt", "b5.txt=b4.txt", "b6.txt=b5.txt"};
    // b3 was to take the parked item's name last but one.
    QTest::newRow("circle") << QStringList {"b2.txt", "b3.txt", "b1.txt"} << "b3.txt"
                            << QStringList {"b1.txt=b2.txt", "b3.txt=b1.txt"};
}

void TestBatchOrder::itemRemovedInTheMiddleOfAChain()
{
    QFETCH(QStringList, items);
    QFETCH(QString, removed);
    QFETCH(QStringList, after);

    MakeStore(items.size() == 5 ? "2" : "1");
    MakeItems(items);
    const TBatchPlan plan = PlanBatch(1, Paths(items));
    bool gone = false;
    SetBeforeMoveForTesting([&](const QString&) {
        if (!std::exchange(gone, true))
            QVERIFY(QFile::remove(Path(removed)));
    });

    const TBatchResult result = RunBatch(plan);

    QCOMPARE(Listing(m_dir->path()), after);
    for (const TBatchOutcome& outcome : result.Items) {
        QCOMPARE(outcome.Moved, outcome.Source != Path(removed));
        if (!outcome.Moved)
            QCOMPARE(outcome.Reason, MissingFileText());
    }
}

// Stopped after the first item of a circle was parked: it goes back to its own name, the rest
// stay untouched, and the counter stands past the items begun.
void TestBatchOrder::stopInsideACircle()
{
    MakeStore("1");
    const QStringList items {"b2.txt", "b3.txt", "b1.txt"};
    MakeItems(items);
    const QStringList before = Listing(m_dir->path());
    const TBatchPlan plan = PlanBatch(1, Paths(items));

    const TBatchResult result = RunBatch(plan, TRenameMode::Move, [](int done, int) { return done < 1; });

    QVERIFY(result.Cancelled);
    QCOMPARE(Listing(m_dir->path()), before);
    QCOMPARE(result.Items.size(), size_t(1));
    QVERIFY(!result.Items[0].Moved);
    QCOMPARE(result.Items[0].Index, 0);
    QSqlQuery query(m_database->Connection());
    QVERIFY(query.exec(QStringLiteral("SELECT Data FROM VariablesTable WHERE vId = 1")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("2"));
}

// The plan asks before each name it composes; a no ends it with nothing changed.
void TestBatchOrder::planProgressMayCancel()
{
    MakeStore("1");
    const QStringList items {"a.txt", "b.txt", "c.txt"};
    MakeItems(items);
    QList<QPair<int, int>> calls;
    const auto askUntil = [&](int last) {
        return [&calls, last](int done, int total) {
            calls << qMakePair(done, total);
            return done < last;
        };
    };

    QCOMPARE(PlanBatch(1, Paths(items), {}, askUntil(3)).Items.size(), size_t(3));
    QCOMPARE(calls, (QList<QPair<int, int>> {{0, 3}, {1, 3}, {2, 3}}));
    calls.clear();
    QVERIFY_THROWS_EXCEPTION(PlanCancelled, PlanBatch(1, Paths(items), {}, askUntil(1)));
    QCOMPARE(calls, (QList<QPair<int, int>> {{0, 3}, {1, 3}}));
    QVERIFY(!m_database->Modified);
}

void TestBatchOrder::parkedItemNeverStaysParked_data()
{
    QTest::addColumn<bool>("ownNameTaken");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("back to its own name") << false << QStringList {"p.txt=p.txt", "q.txt=q.txt"};
    QTest::newRow("its target numbered") << true << QStringList {"p.txt=intruder", "q (1).txt=p.txt", "q.txt=q.txt"};
}

// A swap in which the second item cannot move: the parked item finds its target still held.
void TestBatchOrder::parkedItemNeverStaysParked()
{
    QFETCH(bool, ownNameTaken);
    QFETCH(QStringList, after);

    MakeItems({"p.txt", "q.txt"});
    const std::vector<TSetMove> moves {{Path("p.txt"), Path("q.txt"), {m_dir->path(), "q", ".txt"}},
                                       {Path("q.txt"), Path("p.txt"), {m_dir->path(), "p", ".txt"}}};
    const std::vector<TMoveStep> steps = OrderMoves({moves[0].From, moves[1].From}, {moves[0].To, moves[1].To});
    QCOMPARE(steps.size(), size_t(3));
    QCOMPARE(steps.front().Kind, TMoveStep::TKind::ToTemporary);
    std::vector<TMoveOutcome> outcomes(2);
    QStringList recorded;
    TMoveSetCalls calls;
    calls.Move = [&](int index) {
        if (ownNameTaken) {
            QFile intruder(Path("p.txt"));
            intruder.open(QIODevice::NewOnly);
            intruder.write("intruder");
        }
        return TMoveOutcome {false, moves[size_t(index)].To, QStringLiteral("refused")};
    };
    calls.Moved = [&](int index, const QString& from, const QString& to) {
        recorded << QStringLiteral("%1 %2 %3").arg(index).arg(QFileInfo(from).fileName(), QFileInfo(to).fileName());
    };
    calls.Finished = [&](int index, const TMoveOutcome& outcome) { outcomes[size_t(index)] = outcome; };

    QVERIFY(RunMoveSet(moves, steps, calls));

    QCOMPARE(Listing(m_dir->path()), after);
    QCOMPARE(outcomes[0].Moved, ownNameTaken);
    QCOMPARE(recorded.size(), 2);
    QVERIFY(recorded[0].startsWith("0 p.txt .tarvolin-"));
    QVERIFY(recorded[1].endsWith(ownNameTaken ? " q (1).txt" : " p.txt"));
}

void TestBatchOrder::planSeesNamesAsTheMove_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("expected"); // names, or "!" and the reason's kind

    QTest::newRow("a link pointing nowhere holds its name") << QStringList {"a.txt"} << QStringList {"b2 (1).txt"};
    QTest::newRow("one folder through a link")
        << QStringList {"link/b1.txt", "real/b2.txt"} << QStringList {"b2.txt", "b3.txt"};
    QTest::newRow("the same item twice") << QStringList {"real/b1.txt", "link/b1.txt"}
                                         << QStringList {"b2 (1).txt", "!duplicate"};
    QTest::newRow("a path that names nothing")
        << QStringList {"gone.txt", "a.txt"} << QStringList {"!missing", "b3.txt"};
}

// What the dry run reports is what the real run does, item for item.
void TestBatchOrder::planSeesNamesAsTheMove()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, expected);

    MakeStore("2");
    MakeItems({"a.txt", "real/b1.txt", "real/b2.txt"});
    QVERIFY(QFile::link(Path("nowhere"), Path("b2.txt")));
    QVERIFY(QFile::link(Path("real"), Path("link")));
    const TBatchPlan plan = PlanBatch(1, Paths(items));
    QStringList dry;
    RunBatch(plan, TRenameMode::DryRun, {}, [&](const TBatchOutcome& outcome) { dry << Line(outcome); });
    QStringList real;
    const TBatchResult result = RunBatch(plan, TRenameMode::Move, {}, [&](const TBatchOutcome& o) { real << Line(o); });

    QCOMPARE(real, dry);
    QCOMPARE(result.Items.size(), size_t(items.size()));
    for (int k = 0; k < items.size(); ++k) {
        const TBatchOutcome& outcome = result.Items[size_t(k)];
        if (expected[k] == u"!missing") {
            QCOMPARE(outcome.Reason, MissingFileText());
        } else if (expected[k] == u"!duplicate") {
            QVERIFY(!outcome.Moved && !outcome.Reason.isEmpty());
        } else {
            QVERIFY2(outcome.Moved, qPrintable(outcome.Reason));
            QCOMPARE(QFileInfo(outcome.Target).fileName(), expected[k]);
        }
    }
}

void TestBatchOrder::killedShiftRecovers_data()
{
    QTest::addColumn<int>("round");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("circle");

    QTest::newRow("shift up, killed early") << 0 << "2" << false;
    QTest::newRow("shift up, killed late") << 1 << "2" << false;
    QTest::newRow("circle, killed early") << 0 << "0" << true;
    QTest::newRow("circle, killed late") << 1 << "0" << true;
}

// A batch of 20,000 items killed at a random moment: after recovery every item stands exactly
// once, under its old name or its new one, never under a temporary one.
void TestBatchOrder::killedShiftRecovers()
{
    QFETCH(int, round);
    QFETCH(QString, start);
    QFETCH(bool, circle);

    constexpr int Count = 20000;
    MakeStore(start);
    // In a circle the last item takes the first name: b0 -> b19999 after b1 -> b0 ...
    QStringList names = Numbered(circle ? Count - 1 : Count);
    if (circle)
        names << QStringLiteral("b0.txt");
    MakeItems(names);
    const TBatchPlan plan = PlanBatch(1, Paths(names));
    QHash<QString, QString> targets;
    for (const TBatchItem& item : plan.Items)
        targets.insert(QFileInfo(item.Source).fileName(), QFileInfo(item.Target).fileName());

    const TJournal journal(m_journalDir->path());
    // The child says when its first move is due, so that the kill lands among the moves.
    int pipeEnds[2];
    QCOMPARE(pipe(pipeEnds), 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        close(pipeEnds[0]);
        TJournalWriter writer(&journal, TJournalKind::Rename, 0, QStringLiteral("p"), plan.PatternName);
        RunJournaledBatch(plan, writer, [&](int done, int) {
            if (done == 0 && write(pipeEnds[1], "m", 1) != 1)
                _exit(1);
            return true;
        });
        _exit(0);
    }
    close(pipeEnds[1]);
    char moving = 0;
    QCOMPARE(read(pipeEnds[0], &moving, 1), ssize_t(1));
    close(pipeEnds[0]);
    // The 20,000 moves take some 250 ms on the development machine: a late kill lands in them,
    // or, on a fast day, after the batch ended.
    const int wait
        = round == 0 ? QRandomGenerator::global()->bounded(0, 30) : QRandomGenerator::global()->bounded(30, 200);
    QThread::msleep(static_cast<unsigned long>(wait));
    kill(child, SIGKILL);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);

    const std::vector<TRecoveredBatch> recovered = RecoverUnfinishedBatches(journal);

    const QStringList listing = Listing(m_dir->path());
    QCOMPARE(listing.size(), Count);
    QSet<QString> seen;
    int moved = 0;
    for (const QString& entry : listing) {
        const QString name = entry.section(u'=', 0, 0);
        const QString old = entry.section(u'=', 1);
        QVERIFY2(!name.startsWith(u'.'), qPrintable(entry));
        QVERIFY2(name == old || name == targets.value(old), qPrintable(entry));
        QVERIFY2(!seen.contains(old), qPrintable(entry));
        seen.insert(old);
        moved += name != old;
    }

    // Undo of the recovered batch gives every item its old name back. On a quick day the batch
    // ends before the kill: then there is nothing to recover, and the journal's batch is undone.
    const bool batchEnded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    qInfo("%s after %d ms: %d of %d items had their new names", batchEnded ? "ended before the kill" : "killed", wait,
          moved, Count);
    if (batchEnded) {
        QVERIFY(recovered.empty());
        const std::vector<TJournalBatch> batches = journal.Batches();
        QVERIFY(!batches.empty() && batches.front().Ended);
        QVERIFY(!UndoJournalBatch(&journal, batches.front()).Refused);
    } else {
        QCOMPARE(recovered.size(), size_t(moved > 0 ? 1 : 0));
        if (moved > 0)
            QVERIFY(!UndoJournalBatch(&journal, recovered.front().Batch).Refused);
    }
    for (const QString& entry : Listing(m_dir->path()))
        QCOMPARE(entry.section(u'=', 0, 0), entry.section(u'=', 1));
}

QTEST_GUILESS_MAIN(TestBatchOrder)
#include "tst_batchorder.moc"
