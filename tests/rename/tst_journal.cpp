// The rename journal: what a batch writes and how it is read back, damaged too; the bounds; a
// journal that cannot be written; undo that moves only the item that was renamed; recovery
// after a process killed in the middle of a batch, also between a move's link and unlink.
#include "AppendFile.h"
#include "BatchRename.h"
#include "DropUndo.h"
#include "Journal.h"
#include "JournalUndo.h"
#include "PathPieces.h"
#include "SafeRename.h"
#include "TemporaryName.h"
#include "UnitData.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

class TestJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void batchIsWrittenBeforeMovesAndReadBack();
    void damagedBatchIsReadUpToTheDamage_data();
    void damagedBatchIsReadUpToTheDamage();
    void oldestBatchesGo();
    void unwritableJournalRefusesBeforeAnyMove_data();
    void unwritableJournalRefusesBeforeAnyMove();
    void undoMovesOnlyTheRenamedItem();
    void stepUndoAndRedoCheckTheItem();
    void recoveryFindsWhatTheRecordMissed();
    void killBetweenLinkAndUnlinkLeavesOneName();
    void stoppedUndoLeavesItsBatchToUndo();
    void parkedItemKeepsTheBatchUnfinished();
    void recoveryCountsOnlyThisBatchsMoves_data();
    void recoveryCountsOnlyThisBatchsMoves();
    void recordedPathsStayInTheirFolder_data();
    void recordedPathsStayInTheirFolder();

    void roomIsNeverMadeFromAnUnfinishedBatch();
    void roomClaimedIsWhatTheBatchWrites();
    void batchTooLargeToRecordIsRefused();
    void batchFileIsSeenOnlyWhole();

private:
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    // Files named names, each holding its own name.
    QStringList MakeFiles(const QStringList& names) const;
    QByteArray ReadFile(const QString& name) const;
    // A plan of pattern 1 ("f_" and a counter from 1) for the files.
    TBatchPlan Plan(const QStringList& paths) const;
    // The counter's value in the store.
    QString VariableCounterAfter() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDataBase> m_database;
    std::unique_ptr<TJournal> m_journal;
};

void TestJournal::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_database = std::make_unique<TDataBase>(QStringLiteral("journal-test"));
    QSqlQuery query(m_database->Connection());
    QVERIFY(query.exec(QStringLiteral("INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'n', 5, '1')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'numbered')")));
    QVERIFY(query.exec(QStringLiteral(
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'f_', 0), (1, 2, 3, NULL, 1)")));
    m_journal = std::make_unique<TJournal>(Path(QStringLiteral("state/tarvolin")));
}

void TestJournal::cleanup()
{
    SafeRename::SetFlagRefusedForTesting(false);
    SafeRename::SetBetweenLinkAndUnlinkForTesting(nullptr);
    TAppendFile::SetBeforeNamedForTesting(nullptr);
    m_journal.reset();
    m_database.reset();
    m_dir.reset();
}

QStringList TestJournal::MakeFiles(const QStringList& names) const
{
    QStringList paths;
    for (const QString& name : names) {
        QFile file(Path(name));
        if (!file.open(QIODevice::NewOnly))
            qFatal("cannot create %s", qPrintable(file.fileName()));
        file.write(name.toUtf8());
        paths << file.fileName();
    }
    return paths;
}

QByteArray TestJournal::ReadFile(const QString& name) const
{
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TBatchPlan TestJournal::Plan(const QStringList& paths) const
{
    return PlanBatch(1, paths);
}

QString TestJournal::VariableCounterAfter() const
{
    QSqlQuery query(m_database->Connection());
    query.exec(QStringLiteral("SELECT Data FROM VariablesTable WHERE vId = 1"));
    query.next();
    return query.value(0).toString();
}

// The batch is on disk before the first move, each move is added as it is done, then the end;
// the folder and the file are the owner's alone.
void TestJournal::batchIsWrittenBeforeMovesAndReadBack()
{
    const QStringList items = MakeFiles({"a.jpg", "b\tc.jpg"});
    const std::optional<TItemIdentity> identity = ItemIdentity::Read(items[0]);
    QVERIFY(identity);
    TJournalWriter writer(m_journal.get(), TJournalKind::Rename, 0, QStringLiteral("/p/project.tvx"),
                          QStringLiteral("numbered"));
    std::optional<TJournalBatch> before;
    const TBatchProgress look = [&](int done, int) {
        if (done == 0)
            before = m_journal->Batch(writer.BatchId());
        return true;
    };
    QVERIFY(RunJournaledBatch(Plan(items), writer, look));

    QVERIFY(before);
    QCOMPARE(before->Items.size(), size_t(2));
    QVERIFY(before->Ready);
    QCOMPARE(before->MovedCount(), 0);
    QVERIFY(!before->Ended);

    const std::vector<TJournalBatch> batches = m_journal->Batches();
    QCOMPARE(batches.size(), size_t(1));
    const TJournalBatch& batch = batches[0];
    QCOMPARE(batch.Id, 1);
    QCOMPARE(batch.Kind, TJournalKind::Rename);
    QCOMPARE(batch.Project, QStringLiteral("/p/project.tvx"));
    QCOMPARE(batch.Pattern, QStringLiteral("numbered"));
    QVERIFY(batch.Ended);
    QVERIFY(batch.Damage.isEmpty());
    QCOMPARE(batch.Items[1].OldPath, Path(QStringLiteral("b\tc.jpg")));
    QCOMPARE(batch.Items[1].NewPath, Path(QStringLiteral("f_2.jpg")));
    QCOMPARE(batch.Items[0].Identity, identity);
    QCOMPARE(batch.Items[0].Moves.size(), size_t(1));
    QCOMPARE(batch.Items[0].Moves[0].From, items[0]);
    QCOMPARE(batch.Items[0].Moves[0].To, Path(QStringLiteral("f_1.jpg")));
    // The bits for the owner, the group and the others: 0700 and 0600.
    QCOMPARE(int(QFileInfo(m_journal->Folder()).permissions() & 0x0777), 0x700);
    QCOMPARE(int(QFileInfo(m_journal->BatchPath(1)).permissions() & 0x0777), 0x600);
}

void TestJournal::damagedBatchIsReadUpToTheDamage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("moved");
    QTest::addColumn<bool>("damaged");
    const QByteArray head = "tarvolin-journal\t1\nB\t4\t2026-12-16T01:00:00.000Z\trename\t0\t/p.tvx\tn\n"
                            "I\t/d/a\t/d/x\t1\t10\nI\t/d/b\t/d/y\t1\t11\nR\n";
    QTest::newRow("sound") << head + "M\t0\t/d/a\t/d/x\nE\n" << 2 << 1 << false;
    QTest::newRow("last line cut") << head + "M\t0\t/d/a\t/d/x\nM\t1\t/d/b\t/d/" << 2 << 1 << true;
    QTest::newRow("junk after a move") << head + "M\t0\t/d/a\t/d/x\n\x01\xff garbage\nE\n" << 2 << 1 << true;
    QTest::newRow("zeros of a power loss") << head + QByteArray(64, '\0') << 2 << 0 << true;
    QTest::newRow("move of no item") << head + "M\t7\t/d/a\t/d/x\n" << 2 << 0 << true;
    QTest::newRow("broken escape") << head + "M\t0\t/d/a\\q\t/d/x\n" << 2 << 0 << true;
    QTest::newRow("item after the moves began") << head + "I\t/d/c\t/d/z\t1\t12\n" << 2 << 0 << true;
    QTest::newRow("identity not a number") << QByteArray(head).replace("\t11\n", "\tx\n") << 1 << 0 << true;
    QTest::newRow("batch line cut") << QByteArray("tarvolin-journal\t1\nB\t4\t2026") << 0 << 0 << true;
    QTest::newRow("not a journal") << QByteArray("PK\x03\x04") << 0 << 0 << true;
    QTest::newRow("empty") << QByteArray() << 0 << 0 << true;
}

void TestJournal::damagedBatchIsReadUpToTheDamage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, items);
    QFETCH(int, moved);
    QFETCH(bool, damaged);
    const TJournalBatch batch = ReadJournalBatch(bytes);
    QCOMPARE(static_cast<int>(batch.Items.size()), items);
    QCOMPARE(batch.MovedCount(), moved);
    QCOMPARE(!batch.Damage.isEmpty(), damaged);

    // Kept in the journal, it is listed with its damage, reported in one line.
    QVERIFY(QDir().mkpath(m_journal->Folder()));
    QFile file(m_journal->BatchPath(4));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const std::vector<TJournalBatch> batches = m_journal->Batches();
    QCOMPARE(batches.size(), size_t(1));
    QCOMPARE(batches[0].Id, 4);
    // A start reads only the files their batch did not close: every tail a crash cuts or
    // leaves as zeros is among them.
    const bool closed = bytes.endsWith("\nE\n");
    QCOMPARE(m_journal->IsClosed(4), closed);
    QCOMPARE(m_journal->BatchesNotClosed().size(), size_t(closed ? 0 : 1));
    QCOMPARE(TJournal::DamageReport(batches).count(u'\n'), 0);
    QCOMPARE(TJournal::DamageReport(batches).isEmpty(), !damaged);

    // Reported once: the damage is cut off and what was sound stays.
    m_journal->CutDamage(batches);
    const std::vector<TJournalBatch> after = m_journal->Batches();
    QVERIFY(TJournal::DamageReport(after).isEmpty());
    if (items == 0 && damaged) {
        QVERIFY(after.empty());
    } else {
        QCOMPARE(after.size(), size_t(1));
        QCOMPARE(static_cast<int>(after[0].Items.size()), items);
        QCOMPARE(after[0].MovedCount(), moved);
    }
}

// At most 100 batches stay; the oldest go first.
void TestJournal::oldestBatchesGo()
{
    for (int batch = 1; batch <= TJournal::MaxBatches + 3; ++batch) {
        TJournalWriter writer(m_journal.get(), TJournalKind::Rename, 0, {}, {});
        QVERIFY(writer.Begin({{Path("a"), Path("b")}}));
        writer.End();
    }
    const std::vector<int> ids = m_journal->BatchIds();
    QCOMPARE(static_cast<int>(ids.size()), TJournal::MaxBatches);
    QCOMPARE(ids.front(), 4);
    QCOMPARE(ids.back(), TJournal::MaxBatches + 3);
}

void TestJournal::unwritableJournalRefusesBeforeAnyMove_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("refused") << false;
    QTest::newRow("the user goes on without it") << true;
}

// A folder that cannot be made (a file stands in its way, as a read-only home would refuse
// it): the question comes before any move, and declining it moves nothing.
void TestJournal::unwritableJournalRefusesBeforeAnyMove()
{
    QFETCH(bool, goOn);
    const QStringList items = MakeFiles({"a.jpg", "state"});
    const TJournal blocked(Path(QStringLiteral("state/tarvolin")));
    QStringList asked;
    TJournalWriter writer(&blocked, TJournalKind::Rename, 0, {}, {}, [&](const QString& reason) {
        asked << reason;
        // Nothing has moved when the question comes.
        return QFile::exists(items[0]) && goOn;
    });
    const std::optional<TBatchResult> result = RunJournaledBatch(Plan({items[0]}), writer);
    QCOMPARE(asked.size(), 1);
    QVERIFY(!asked[0].isEmpty());
    QCOMPARE(writer.Refusal(), asked[0]);
    QCOMPARE(result.has_value(), goOn);
    QCOMPARE(QFile::exists(items[0]), !goOn);
    QCOMPARE(VariableCounterAfter(), goOn ? QStringLiteral("2") : QStringLiteral("1"));
}

// An item moved away and another put at its new name: the other stays, the rest go back.
void TestJournal::undoMovesOnlyTheRenamedItem()
{
    const QStringList items = MakeFiles({"a.jpg", "b.jpg", "c.jpg"});
    TJournalWriter writer(m_journal.get(), TJournalKind::Rename, 0, {}, QStringLiteral("numbered"));
    QVERIFY(RunJournaledBatch(Plan(items), writer));
    QVERIFY(QFile::rename(Path("f_2.jpg"), Path("moved away.jpg")));
    MakeFiles({"f_2.jpg"});

    const TJournalUndoResult undone = UndoJournalBatch(m_journal.get(), *m_journal->Batch(writer.BatchId()));
    QVERIFY(!undone.Refused);
    QCOMPARE(undone.Moves.Items.size(), size_t(3));
    QCOMPARE(undone.Moves.Items[1].Source, Path("f_2.jpg"));
    QVERIFY(!undone.Moves.Items[1].Moved);
    QCOMPARE(undone.Moves.Items[1].Reason, QStringLiteral("別の項目に置き換えられています"));
    QCOMPARE(ReadFile("a.jpg"), QByteArray("a.jpg"));
    QCOMPARE(ReadFile("c.jpg"), QByteArray("c.jpg"));
    QCOMPARE(ReadFile("f_2.jpg"), QByteArray("f_2.jpg"));
    QVERIFY(!QFile::exists(Path("b.jpg")));

    // The undo is a batch of its own, and the batch it reversed reads as undone.
    const std::vector<TJournalBatch> batches = m_journal->Batches();
    QCOMPARE(batches.size(), size_t(2));
    QCOMPARE(batches[0].Kind, TJournalKind::Undo);
    QCOMPARE(batches[0].Reverses, writer.BatchId());
    QCOMPARE(batches[0].MovedCount(), 2);
    QVERIFY(batches[1].Undone);
}

// The window's steps: undo leaves an item that another replaced, redo one that another replaced
// at the old name; both record themselves.
void TestJournal::stepUndoAndRedoCheckTheItem()
{
    const QStringList items = MakeFiles({"a.jpg", "b.jpg"});
    const TBatchPlan plan = Plan(items);
    TJournalWriter writer(m_journal.get(), TJournalKind::Rename, 0, {}, plan.PatternName);
    const std::optional<TBatchResult> result = RunJournaledBatch(plan, writer);
    QVERIFY(result);
    TDropStep step = BatchDropStep(plan, *result, writer.Identities(), writer.BatchId());
    QCOMPARE(step.JournalId, 1);

    // Moved away, not removed: a removed file's inode may be given to the next new file.
    QVERIFY(QFile::rename(Path("f_1.jpg"), Path("away 1.jpg")));
    MakeFiles({"f_1.jpg"});
    const TStepJournal journal {m_journal.get(), {}, {}};
    TStepOutcome undone = UndoDropStep(step, journal);
    QCOMPARE(undone.Moves.Items.size(), size_t(2));
    QVERIFY(undone.Moves.Items[0].Moved);
    QVERIFY(!undone.Moves.Items[1].Moved);
    QCOMPARE(undone.Moves.Items[1].Reason, ReplacedItemReason());
    QCOMPARE(ReadFile("b.jpg"), QByteArray("b.jpg"));
    QCOMPARE(ReadFile("f_1.jpg"), QByteArray("f_1.jpg"));

    QVERIFY(QFile::rename(Path("b.jpg"), Path("away b.jpg")));
    MakeFiles({"b.jpg"});
    const TStepOutcome redone = RedoDropStep(step, journal);
    QCOMPARE(redone.Moves.Items.size(), size_t(1));
    QVERIFY(!redone.Moves.Items[0].Moved);
    QCOMPARE(redone.Moves.Items[0].Reason, ReplacedItemReason());
    QCOMPARE(ReadFile("b.jpg"), QByteArray("b.jpg"));

    const std::vector<TJournalBatch> batches = m_journal->Batches();
    QCOMPARE(batches.size(), size_t(3));
    QCOMPARE(batches[0].Kind, TJournalKind::Redo);
    QCOMPARE(batches[1].Kind, TJournalKind::Undo);
    QCOMPARE(batches[1].Reverses, 1);
}

// A batch whose process died: a move not recorded, a line cut in the middle, an item that took
// a numbered name. Recovery finds each by its identity, records it and ends the batch.
void TestJournal::recoveryFindsWhatTheRecordMissed()
{
    const QStringList items = MakeFiles({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    {
        TJournalWriter writer(m_journal.get(), TJournalKind::Rename, 0, {}, QStringLiteral("numbered"));
        QVERIFY(writer.Begin({{items[0], Path("f_1.jpg")},
                              {items[1], Path("f_2.jpg")},
                              {items[2], Path("f_3.jpg")},
                              {items[3], Path("f_4.jpg")}}));
        QVERIFY(QFile::rename(items[0], Path("f_1.jpg")));
        writer.Moved(0, items[0], Path("f_1.jpg"));
        QVERIFY(QFile::rename(items[1], Path("f_2.jpg")));
        QVERIFY(QFile::rename(items[2], Path("f_3 (1).jpg")));
        // Dropped without its end, as a killed process leaves it.
    }
    QFile file(m_journal->BatchPath(1));
    QVERIFY(file.open(QIODevice::Append));
    file.write("M\t1\t/cut");
    file.close();
    // A batch that runs still holds its file: recovery leaves it alone.
    TJournalWriter running(m_journal.get(), TJournalKind::Rename, 0, {}, {});
    QVERIFY(running.Begin({{Path("x"), Path("y")}}));

    const std::vector<TRecoveredBatch> recovered = RecoverUnfinishedBatches(*m_journal);
    QCOMPARE(recovered.size(), size_t(1));
    QCOMPARE(recovered[0].Batch.MovedCount(), 3);
    QCOMPARE(recovered[0].Lost, 0);
    const TJournalBatch reread = *m_journal->Batch(1);
    QVERIFY2(reread.Damage.isEmpty(), qPrintable(reread.Damage));
    QVERIFY(reread.Ended);
    QCOMPARE(reread.Items[1].Where(), Path("f_2.jpg"));
    QCOMPARE(reread.Items[2].Where(), Path("f_3 (1).jpg"));
    QCOMPARE(reread.Items[3].Where(), items[3]);
    QVERIFY(!m_journal->Batch(2)->Ended);
    QVERIFY(RecoverUnfinishedBatches(*m_journal).empty());

    const TJournalUndoResult undone = UndoJournalBatch(m_journal.get(), reread);
    QCOMPARE(undone.Moves.Items.size(), size_t(3));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        QCOMPARE(ReadFile(QString::fromLatin1(name)), QByteArray(name));
}

// Where the file system refuses the no-replace flag a move links the new name, then unlinks the
// old. A process killed between the two leaves the item under both names; recovery removes the
// one the record does not name, once both are the same item, and undo restores every item.
void TestJournal::killBetweenLinkAndUnlinkLeavesOneName()
{
    constexpr int FileCount = 300;
    QStringList names;
    for (int i = 0; i < FileCount; ++i)
        names << QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QChar(u'0'));
    const QStringList items = MakeFiles(names);
    const TBatchPlan plan = Plan(items);
    for (int round = 0; round < 4; ++round) {
        static int killAt = 0;
        killAt = QRandomGenerator::global()->bounded(1, FileCount);
        const pid_t child = fork();
        if (child == 0) {
            SafeRename::SetFlagRefusedForTesting(true);
            SafeRename::SetBetweenLinkAndUnlinkForTesting([] {
                if (--killAt == 0)
                    raise(SIGKILL);
            });
            TJournalWriter writer(m_journal.get(), TJournalKind::Rename, 0, {}, plan.PatternName);
            RunJournaledBatch(plan, writer);
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));

        // One item stands under two names.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), FileCount + 1);
        const std::vector<TRecoveredBatch> recovered = RecoverUnfinishedBatches(*m_journal);
        QCOMPARE(recovered.size(), size_t(1));
        QCOMPARE(recovered[0].ExtraNamesRemoved, 1);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), FileCount);

        const TJournalUndoResult undone = UndoJournalBatch(m_journal.get(), recovered[0].Batch);
        QVERIFY(std::all_of(undone.Moves.Items.begin(), undone.Moves.Items.end(),
                            [](const TBatchOutcome& item) { return item.Moved; }));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), names);
    }
    for (const QString& name : names)
        QCOMPARE(ReadFile(name), name.toUtf8());
}

// An undo stopped before its end has not undone its batch: the batch shows the items still to
// go back, a later undo goes on with them, and only then is the batch undone. A batch that
// recovery ended after a crash stays interrupted until it is undone.
void TestJournal::stoppedUndoLeavesItsBatchToUndo()
{
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("IMG_%1.jpg").arg(i);
    const QStringList items = MakeFiles(names);
    TJournalWriter writer(m_journal.get(), TJournalKind::Rename, 0, {}, QStringLiteral("numbered"));
    QVERIFY(RunJournaledBatch(Plan(items), writer));

    const TBatchProgress stopAtFour = [](int done, int) { return done < 4; };
    const TJournalUndoResult stopped = UndoJournalBatch(m_journal.get(), m_journal->Batches()[0], stopAtFour);
    QVERIFY(stopped.Moves.Cancelled);
    QCOMPARE(stopped.Moves.Items.size(), size_t(4));
    std::vector<TJournalBatch> batches = m_journal->Batches();
    QCOMPARE(batches.size(), size_t(2));
    QCOMPARE(BatchState(batches[0]), TBatchState::UndoInterrupted);
    QCOMPARE(BatchState(batches[1]), TBatchState::Renamed);
    QCOMPARE(batches[1].MovedCount(), 6);

    const TJournalUndoResult rest = UndoJournalBatch(m_journal.get(), batches[1]);
    QCOMPARE(rest.Moves.Items.size(), size_t(6));
    QVERIFY(std::all_of(rest.Moves.Items.begin(), rest.Moves.Items.end(),
                        [](const TBatchOutcome& item) { return item.Moved; }));
    for (const QString& name : names)
        QCOMPARE(ReadFile(name), name.toUtf8());
    batches = m_journal->Batches();
    QCOMPARE(BatchState(batches[0]), TBatchState::UndoOf);
    QCOMPARE(BatchState(batches[2]), TBatchState::Undone);

    // The window's undo step, cancelled half-way, leaves its batch to undo further as well.
    {
        const QStringList more = MakeFiles({"c1.jpg", "c2.jpg", "c3.jpg"});
        const TBatchPlan plan = Plan(more);
        TJournalWriter stepWriter(m_journal.get(), TJournalKind::Rename, 0, {}, plan.PatternName);
        const std::optional<TBatchResult> result = RunJournaledBatch(plan, stepWriter);
        QVERIFY(result);
        TDropStep step = BatchDropStep(plan, *result, stepWriter.Identities(), stepWriter.BatchId());
        const TBatchProgress stopAtOne = [](int done, int) { return done < 1; };
        QVERIFY(UndoDropStep(step, {m_journal.get(), {}, {}}, stopAtOne).Moves.Cancelled);
        const std::vector<TJournalBatch> afterStep = m_journal->Batches();
        QCOMPARE(BatchState(afterStep[0]), TBatchState::UndoInterrupted);
        QCOMPARE(BatchState(afterStep[1]), TBatchState::Renamed);
        QCOMPARE(afterStep[1].MovedCount(), 2);
        QVERIFY(UndoJournalBatch(m_journal.get(), afterStep[1]).Moves.Items.size() == 2);
        for (const QString& name : {"c1.jpg", "c2.jpg", "c3.jpg"})
            QCOMPARE(ReadFile(name), name.toUtf8());
    }

    // A crash: recovery ends the batch as interrupted, and so it stays when nobody undoes it.
    {
        TJournalWriter crashed(m_journal.get(), TJournalKind::Rename, 0, {}, QStringLiteral("numbered"));
        QVERIFY(crashed.Begin({{items[0], Path("x.jpg")}, {items[1], Path("y.jpg")}}));
        QVERIFY(QFile::rename(items[0], Path("x.jpg")));
    }
    QCOMPARE(RecoverUnfinishedBatches(*m_journal).size(), size_t(1));
    const TJournalBatch recovered = m_journal->Batches()[0];
    QCOMPARE(BatchState(recovered), TBatchState::Interrupted);
    QCOMPARE(recovered.MovedCount(), 1);
    QVERIFY(UndoJournalBatch(m_journal.get(), recovered).Moves.Items[0].Moved);
    QCOMPARE(BatchState(m_journal->Batches()[1]), TBatchState::Undone);
}

// Two items in a circle, one parked, whose every name is refused: its target is still held,
// its old name was taken meanwhile, and its numbered name is longer than a name may be. The
// item stays parked: the report says where, the batch is not ended, and recovery gives it its
// name once one is free.
void TestJournal::parkedItemKeepsTheBatchUnfinished()
{
    // 255 bytes each, the longest name most file systems take: " (1)" makes it too long.
    const QString a = QString(251, u'a') + QStringLiteral(".txt");
    const QString b = QString(251, u'b') + QStringLiteral(".txt");
    const QStringList items = MakeFiles({a, b});
    const std::vector<TSetMove> moves {{items[0], items[1], TargetNameOf(items[1])},
                                       {items[1], items[0], TargetNameOf(items[0])}};
    TJournalWriter writer(m_journal.get(), TJournalKind::Rename, 0, {}, {});
    QVERIFY(writer.Begin({{items[0], items[1]}, {items[1], items[0]}}));
    QString blocker;
    const TBatchProgress takeTheParkedName = [&](int done, int) {
        if (done == 1) {
            blocker = QFile::exists(items[0]) ? items[1] : items[0];
            MakeFiles({PathPieces::Name(blocker)});
        }
        return true;
    };
    const TBatchResult result
        = MoveCheckedSet(moves, writer.Identities(), TTakenTarget::Fails, writer, takeTheParkedName);
    writer.End();
    QCOMPARE(result.Items.size(), size_t(2));
    const auto parked = std::find_if(result.Items.begin(), result.Items.end(),
                                     [&](const TBatchOutcome& item) { return item.Source == blocker; });
    QVERIFY(parked != result.Items.end());
    QVERIFY(!parked->Moved);
    const QStringList temporary = QDir(m_dir->path()).entryList({".tarvolin-*"}, QDir::Files | QDir::Hidden);
    QCOMPARE(temporary.size(), 1);
    QVERIFY2(parked->Reason.contains(Path(temporary[0])), qPrintable(parked->Reason));

    QVERIFY(!m_journal->IsClosed(1));
    QVERIFY(!m_journal->Batch(1)->Ended);
    // Still no name free: recovery leaves it parked, and the batch unfinished.
    std::vector<TRecoveredBatch> recovered = RecoverUnfinishedBatches(*m_journal);
    QCOMPARE(recovered.size(), size_t(1));
    QCOMPARE(recovered[0].Parked, QStringList {Path(temporary[0])});
    QVERIFY(!m_journal->Batch(1)->Ended);

    QVERIFY(QFile::remove(blocker));
    // Back at its old name, it counts as not moved.
    QVERIFY(RecoverUnfinishedBatches(*m_journal).empty());
    QVERIFY(m_journal->Batch(1)->Ended);
    QCOMPARE(ReadFile(PathPieces::Name(blocker)), PathPieces::Name(blocker).toUtf8());
    QCOMPARE(QDir(m_dir->path()).entryList({".tarvolin-*"}, QDir::Files | QDir::Hidden), QStringList());
}

void TestJournal::recoveryCountsOnlyThisBatchsMoves_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("moved");
    QTest::newRow("an item listed twice, the second refused") << QStringLiteral("duplicate") << 1;
    QTest::newRow("two items that are hard links of one file") << QStringLiteral("links") << 0;
    QTest::newRow("a batch run again before recovery") << QStringLiteral("rerun") << 0;
}

// A killed batch whose move lines were lost: recovery finds what this batch moved and nothing
// else, and leaves every name it did not give.
void TestJournal::recoveryCountsOnlyThisBatchsMoves()
{
    QFETCH(QString, kind);
    QFETCH(int, moved);
    const QStringList items = MakeFiles({"a.jpg"});
    const QString a = items[0];
    {
        TJournalWriter killed(m_journal.get(), TJournalKind::Rename, 0, {}, {});
        if (kind == u"duplicate") {
            // As a plan records the refused second listing: its own name as its target.
            QVERIFY(killed.Begin({{a, Path("f_1.jpg")}, {a, a}}));
            QVERIFY(QFile::rename(a, Path("f_1.jpg")));
        } else if (kind == u"links") {
            // b.jpg is another name of a.jpg; a.jpg waits for b.jpg to leave the name.
            QCOMPARE(::link(QFile::encodeName(a).constData(), QFile::encodeName(Path("b.jpg")).constData()), 0);
            QVERIFY(killed.Begin({{a, Path("b.jpg")}, {Path("b.jpg"), Path("c.jpg")}}));
        } else {
            QVERIFY(killed.Begin({{a, Path("f_1.jpg")}}));
        }
        // Killed before its move lines were written.
    }
    if (kind == u"rerun") {
        // Run again and done before anything recovered the first: the item moved then.
        TJournalWriter again(m_journal.get(), TJournalKind::Rename, 0, {}, {});
        QVERIFY(again.Begin({{a, Path("f_1.jpg")}}));
        QVERIFY(QFile::rename(a, Path("f_1.jpg")));
        again.Moved(0, a, Path("f_1.jpg"));
        again.End();
    }
    const std::vector<TRecoveredBatch> recovered = RecoverUnfinishedBatches(*m_journal);
    const TJournalBatch first = *m_journal->Batch(1);
    QVERIFY(first.Ended);
    QCOMPARE(first.MovedCount(), moved);
    QCOMPARE(recovered.size(), size_t(moved > 0 ? 1 : 0));
    if (kind == u"links") {
        // Both names stay: each is an item's own.
        QVERIFY(QFile::exists(a));
        QVERIFY(QFile::exists(Path("b.jpg")));
    }
    // Undone, every batch gives back what it moved, and nothing fails.
    for (const TJournalBatch& batch : m_journal->Batches()) {
        if (batch.MovedCount() == 0)
            continue;
        const TJournalUndoResult undone = UndoJournalBatch(m_journal.get(), batch);
        QVERIFY(std::all_of(undone.Moves.Items.begin(), undone.Moves.Items.end(),
                            [](const TBatchOutcome& item) { return item.Moved; }));
    }
    QCOMPARE(ReadFile("a.jpg"), QByteArray("a.jpg"));
}

void TestJournal::recordedPathsStayInTheirFolder_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<bool>("ended");
    // %1 the folder "d", %2 the folder "etc" beside it.
    QTest::newRow("an old path climbing out") << QStringLiteral("I\t%1/../escaped_x\t%1/x\t\t\nR\nD\t0\nE\n") << true;
    QTest::newRow("an old path in another folder") << QStringLiteral("I\t%1/y\t%2/hostname\t\t\nR\nD\t0\nE\n") << true;
    QTest::newRow("a move out of the item's folder")
        << QStringLiteral("I\t%1/a\t%1/x\t\t\nR\nM\t0\t%2/hostname\t%1/x\nE\n") << true;
    QTest::newRow("a parked item whose old path is elsewhere")
        << QStringLiteral("I\t%2/passwd\t%1/x\t\t\nR\nM\t0\t%2/passwd\t%1/.tarvolin-1-0123456789abcdef.tmp\n") << false;
}

// A record the program did not write (a hand-made line, a file replaced): undo and recovery
// refuse what an undo from a log refuses, and no item leaves its folder.
void TestJournal::recordedPathsStayInTheirFolder()
{
    QFETCH(QString, lines);
    QFETCH(bool, ended);
    QVERIFY(QDir().mkpath(Path("d")));
    QVERIFY(QDir().mkpath(Path("etc")));
    const QStringList files = MakeFiles({"d/x", "etc/hostname", "d/.tarvolin-1-0123456789abcdef.tmp"});
    QVERIFY(QDir().mkpath(m_journal->Folder()));
    QFile file(m_journal->BatchPath(1));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("tarvolin-journal\t1\nB\t1\t2026-12-16T01:00:00.000Z\trename\t0\t\tn\n"
               + lines.arg(Path("d"), Path("etc")).toUtf8());
    file.close();

    const std::vector<TJournalBatch> batches = m_journal->Batches();
    QCOMPARE(batches.size(), size_t(1));
    QVERIFY(!batches[0].Damage.isEmpty());
    QVERIFY(!TJournal::DamageReport(batches).isEmpty());
    if (!ended)
        RecoverUnfinishedBatches(*m_journal);
    UndoJournalBatch(m_journal.get(), batches[0]);
    const QStringList after {"d/.tarvolin-1-0123456789abcdef.tmp", "d/x", "etc/hostname"};
    QStringList found;
    QDirIterator walk(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = QDir(m_dir->path()).relativeFilePath(walk.next());
        if (!path.startsWith(u"state/"))
            found << path;
    }
    found.sort();
    QCOMPARE(found, after);
    for (const QString& name : after)
        QCOMPARE(ReadFile(name), name.toUtf8());
}

// A circle killed while one of its items is parked, then more batches than the journal keeps:
// the unfinished batch stays, and recovery finds the parked item.
void TestJournal::roomIsNeverMadeFromAnUnfinishedBatch()
{
    const QStringList items = MakeFiles({"f_1", "f_2", "f_3"});
    // f_2 -> f_1, f_3 -> f_2, f_1 -> f_3: one item is parked until the others have moved.
    const TBatchPlan plan = Plan({items[1], items[2], items[0]});
    const pid_t child = fork();
    if (child == 0) {
        TJournalWriter writer(m_journal.get(), TJournalKind::Rename, 0, {}, plan.PatternName);
        // The first step parks an item; the kill comes before the second.
        RunJournaledBatch(plan, writer, [](int done, int) {
            if (done == 1)
                raise(SIGKILL);
            return true;
        });
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    const QDir folder(m_dir->path());
    QCOMPARE(folder.entryList({".tarvolin-*.tmp"}, QDir::Files | QDir::Hidden).size(), 1);

    for (int batch = 0; batch <= TJournal::MaxBatches; ++batch) {
        TJournalWriter writer(m_journal.get(), TJournalKind::Rename, 0, {}, {});
        QVERIFY(writer.Begin({{Path("a"), Path("b")}}));
        writer.End();
    }
    const std::vector<int> ids = m_journal->BatchIds();
    QCOMPARE(ids.front(), 1);
    // The finished ones went, oldest first, as many as made room for the next.
    QCOMPARE(ids[1], 4);
    QCOMPARE(static_cast<int>(ids.size()), TJournal::MaxBatches);

    // The parked item's old name was still free: it goes back there, and nothing else had moved.
    QVERIFY(RecoverUnfinishedBatches(*m_journal).empty());
    QVERIFY(m_journal->Batch(1)->Ended);
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList {"f_1", "f_2", "f_3"}));
    for (const char* name : {"f_1", "f_2", "f_3"})
        QCOMPARE(ReadFile(QString::fromLatin1(name)), QByteArray(name));
}

// A batch claims the bytes it will write: its item lines and a short line a move. One of 36 MiB
// leaves a small batch before it in the 64 MiB the journal keeps; one past it does not.
void TestJournal::roomClaimedIsWhatTheBatchWrites()
{
    {
        TJournalWriter small(m_journal.get(), TJournalKind::Rename, 0, {}, {});
        QVERIFY(small.Begin({{Path("a"), Path("b")}}));
        small.End();
    }
    // Paths of 2,000 characters, shared: the moves cost the test no memory of their own.
    const QString old = Path(QString(2000, u'o'));
    const QString renamed = Path(QString(2000, u'n'));
    const auto bigBatch = [&](int items) {
        TJournalWriter writer(m_journal.get(), TJournalKind::Rename, 0, {}, {});
        QVERIFY(writer.Begin(std::vector<TPlannedMove>(size_t(items), TPlannedMove {old, renamed})));
        for (int index = 0; index < items; ++index)
            writer.Moved(index, old, renamed);
        writer.End();
        QVERIFY2(writer.Failure().isEmpty(), qPrintable(writer.Failure()));
    };
    constexpr int itemsIn36MiB = 36 * 1024 * 1024 / 4100;
    bigBatch(itemsIn36MiB);
    QCOMPARE(m_journal->BatchIds(), (std::vector<int> {1, 2}));
    QVERIFY(QFileInfo(m_journal->BatchPath(2)).size() > 36 * 1000 * 1000);
    QCOMPARE(static_cast<int>(m_journal->Batch(2)->Items.size()), itemsIn36MiB);
    QCOMPARE(m_journal->Batch(2)->MovedCount(), itemsIn36MiB);
    // 36 MiB more do not fit beside it: the oldest go until they do.
    bigBatch(itemsIn36MiB);
    QCOMPARE(m_journal->BatchIds(), (std::vector<int> {3}));
}

// A batch whose record would pass what a batch may write is refused before its first move:
// the question names the reason, and nothing is written.
void TestJournal::batchTooLargeToRecordIsRefused()
{
    // 70,000 items of two 2,000-character paths: 280 MB.
    const std::vector<TPlannedMove> moves(70000, TPlannedMove {Path(QString(2000, u'o')), Path(QString(2000, u'n'))});
    QStringList asked;
    TJournalWriter writer(m_journal.get(), TJournalKind::Rename, 0, {}, {}, [&](const QString& reason) {
        asked << reason;
        return false;
    });
    QVERIFY(!writer.Begin(moves));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].startsWith(u"the batch's record would take ")
                 && asked[0].endsWith(u" MiB, more than the 256 MiB a batch may write; "
                                      u"rename the items in smaller batches"),
             qPrintable(asked[0]));
    QCOMPARE(writer.BatchId(), 0);
    QVERIFY(m_journal->BatchIds().empty());
}

// A batch's file takes its name only once it is held and its items are on the disk: a recovery
// that runs while another process writes them sees nothing, and one that runs after finds the
// batch whole and still running. Two writers that chose the same id each get one.
void TestJournal::batchFileIsSeenOnlyWhole()
{
    std::vector<int> idsSeen {-1};
    size_t recoveredSeen = 99;
    QString damageSeen = QStringLiteral("not looked");
    std::unique_ptr<TJournalWriter> other;
    bool looked = false;
    TAppendFile::SetBeforeNamedForTesting([&] {
        if (std::exchange(looked, true))
            return;
        idsSeen = m_journal->BatchIds();
        const std::vector<TJournalBatch> batches = m_journal->BatchesNotClosed();
        damageSeen = TJournal::DamageReport(batches);
        m_journal->CutDamage(batches);
        recoveredSeen = RecoverUnfinishedBatches(*m_journal).size();
        // Another process takes the id this one chose, meanwhile.
        other = std::make_unique<TJournalWriter>(m_journal.get(), TJournalKind::Rename, 0, QStringLiteral("other"),
                                                 QString());
        QVERIFY(other->Begin({{Path("x"), Path("y")}}));
    });
    TJournalWriter writer(m_journal.get(), TJournalKind::Rename, 0, QStringLiteral("first"), QString());
    const bool begun = writer.Begin({{Path("a"), Path("b")}, {Path("c"), Path("d")}});
    TAppendFile::SetBeforeNamedForTesting(nullptr);
    QVERIFY(begun);
    QCOMPARE(idsSeen, std::vector<int>());
    QCOMPARE(damageSeen, QString());
    QCOMPARE(recoveredSeen, size_t(0));

    QCOMPARE(other->BatchId(), 1);
    QCOMPARE(writer.BatchId(), 2);
    QCOMPARE(m_journal->BatchIds(), (std::vector<int> {1, 2}));
    QVERIFY(QDir(m_journal->Folder()).entryList(QDir::Files | QDir::Hidden).size() == 2);
    // Each file's own batch line names it, and holds every item, ready for the moves.
    QFile file(m_journal->BatchPath(2));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const TJournalBatch batch = ReadJournalBatch(file.readAll());
    QCOMPARE(batch.Id, 2);
    QCOMPARE(batch.Project, QStringLiteral("first"));
    QCOMPARE(batch.Items.size(), size_t(2));
    QVERIFY(batch.Ready);
    QVERIFY(batch.Damage.isEmpty());
    // Both still run: recovery leaves them alone, and neither file can be taken.
    QVERIFY(RecoverUnfinishedBatches(*m_journal).empty());
    for (const int id : {1, 2}) {
        TAppendFile taken;
        bool busy = false;
        QVERIFY(!taken.OpenToAppend(m_journal->BatchPath(id), busy).isEmpty());
        QVERIFY(busy);
    }
}

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
