// tarvolin-cli and the rename journal: history, undo of the newest or a chosen batch, undo that
// moves only the item that was renamed, a journal that cannot be written, a cut or endless log,
// and a rename interrupted by a signal or killed outright.
#include "CliProcess.h"
#include "UnitData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

class TestCliJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void historyAndUndoOfTheNewestBatch();
    void undoLeavesAnItemPutInThePlace_data();
    void undoLeavesAnItemPutInThePlace();
    void unwritableJournalRefusesTheRename();
    void cutOrEndlessLogIsRefused_data();
    void cutOrEndlessLogIsRefused();
    void signalStopsAfterTheMoveUnderWay();
    void killedRenameIsUndoneWhole();
    void renumberingInPlaceIsUndoneWhole();
    void interruptedUndoGoesOnWithItsBatch();
    void damageIsReportedAndTheUndoSaysWhatIsMissing();

    void renameFindsAKilledCircleFirst();
    void batchPastSixtyFourMiBIsRecordedAndUndone();
    void fullJournalDiskStopsTheRename();

private:
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    QStringList MakeFiles(const QStringList& names) const;
    // count files in folder "many", each holding its number; their paths.
    QStringList MakeNumberedFiles(int count) const;
    // The numbers the files of folder "many" hold; every one once when nothing was lost.
    QList<int> NumbersHeld() const;
    QStringList Items() const;
#ifndef Q_OS_WIN
    // A run whose files may not grow past limit bytes: a write past it fails (EFBIG), or with
    // killed, the signal it raises (SIGXFSZ) ends the process. Standard output is appended to
    // output when one is given.
    static TRun RunCliWithFileLimit(const QStringList& arguments, rlim_t limit, bool killed,
                                    const QString& output = {});
#endif

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_project;
};

void TestCliJournal::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The tool inherits it: each test has a journal of its own.
    qputenv("XDG_STATE_HOME", QFile::encodeName(Path(QStringLiteral("state"))));
    m_project = Path(QStringLiteral("project.tvx"));
    TDataBase store(QStringLiteral("cli-journal"));
    QSqlQuery query(store.Connection());
    QVERIFY(query.exec(QStringLiteral("INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'n', 5, '1')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'numbered')")));
    QVERIFY(query.exec(QStringLiteral(
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'f_', 0), (1, 2, 3, NULL, 1)")));
    store.SaveToFile(m_project);
    QVERIFY(QDir().mkpath(Path(QStringLiteral("items"))));
    QVERIFY(QDir().mkpath(Path(QStringLiteral("many"))));
}

void TestCliJournal::cleanup()
{
    m_dir.reset();
}

QStringList TestCliJournal::MakeFiles(const QStringList& names) const
{
    QStringList paths;
    for (const QString& name : names) {
        QFile file(Path(QStringLiteral("items/") + name));
        if (!file.open(QIODevice::NewOnly))
            qFatal("cannot create %s", qPrintable(file.fileName()));
        file.write(name.toUtf8());
        paths << file.fileName();
    }
    return paths;
}

QStringList TestCliJournal::MakeNumberedFiles(int count) const
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QFile file(Path(QStringLiteral("many/IMG_%1").arg(i, 5, 10, QChar(u'0'))));
        if (!file.open(QIODevice::NewOnly))
            qFatal("cannot create %s", qPrintable(file.fileName()));
        file.write(QByteArray::number(i));
        paths << file.fileName();
    }
    return paths;
}

QList<int> TestCliJournal::NumbersHeld() const
{
    QList<int> numbers;
    const QDir folder(Path(QStringLiteral("many")));
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        numbers << (file.open(QIODevice::ReadOnly) ? file.readAll().toInt() : -1);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QStringList TestCliJournal::Items() const
{
    return QDir(Path(QStringLiteral("items"))).entryList(QDir::Files, QDir::Name);
}

#ifndef Q_OS_WIN
TRun TestCliJournal::RunCliWithFileLimit(const QStringList& arguments, rlim_t limit, bool killed, const QString& output)
{
    QProcess process;
    process.setChildProcessModifier([limit, killed] {
        const rlimit files {limit, limit};
        setrlimit(RLIMIT_FSIZE, &files);
        const rlimit core {0, 0};
        setrlimit(RLIMIT_CORE, &core);
        signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
    });
    if (!output.isEmpty())
        process.setStandardOutputFile(output, QIODevice::Append);
    process.start(QStringLiteral(TARVOLIN_CLI_PATH), arguments);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}
#endif

// history lists every batch, newest first; undo without a log undoes the newest batch not yet
// undone, then the one before; --batch chooses one.
void TestCliJournal::historyAndUndoOfTheNewestBatch()
{
    const QStringList first = MakeFiles({"a.jpg"});
    QCOMPARE(RunCli({"rename", m_project, "numbered", first[0], "--yes", "--save"}).ExitCode, 0);
    const QStringList second = MakeFiles({"b.jpg", "c.jpg"});
    QCOMPARE(RunCli({"rename", m_project, "#1", second[0], second[1], "--yes", "--save"}).ExitCode, 0);
    QCOMPARE(Items(), (QStringList {"f_1.jpg", "f_2.jpg", "f_3.jpg"}));

    TRun history = RunCli({"history"});
    QCOMPARE(history.ExitCode, 0);
    QStringList lines = history.Out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(u"2\t") && lines[0].endsWith(u"\t2\tnumbered\trenamed"), qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(u"1\t") && lines[1].endsWith(u"\t1\tnumbered\trenamed"), qPrintable(lines[1]));

    TRun undo = RunCli({"undo", "--yes"});
    QCOMPARE(undo.ExitCode, 0);
    QCOMPARE(undo.Out,
             Printed(Path("items/f_3.jpg")) + u'\t' + Printed(second[1]) + u'\n' + Printed(Path("items/f_2.jpg"))
                 + u'\t' + Printed(second[0]) + u'\n');
    QCOMPARE(Items(), (QStringList {"b.jpg", "c.jpg", "f_1.jpg"}));
    lines = RunCli({"history"}).Out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].endsWith(u"\t2\tnumbered\tundo of 2"), qPrintable(lines[0]));
    QVERIFY2(lines[1].endsWith(u"\tundone"), qPrintable(lines[1]));

    // The newest not undone is now the first batch.
    QCOMPARE(RunCli({"undo", "--dry-run"}).Out, Printed(Path("items/f_1.jpg")) + u'\t' + Printed(first[0]) + u'\n');
    QCOMPARE(RunCli({"undo", "--batch", "1", "--yes"}).ExitCode, 0);
    QCOMPARE(Items(), (QStringList {"a.jpg", "b.jpg", "c.jpg"}));
    const TRun none = RunCli({"undo", "--yes"});
    QCOMPARE(none.ExitCode, 2);
    QCOMPARE(none.Err, QStringLiteral("tarvolin-cli: the journal holds no batch to undo\n"));
    QCOMPARE(RunCli({"undo", "--batch", "9"}).ExitCode, 2);
}

void TestCliJournal::undoLeavesAnItemPutInThePlace_data()
{
    QTest::addColumn<bool>("fromLog");
    QTest::newRow("from the journal") << false;
    QTest::newRow("from the log, checked by the journal") << true;
}

// Renamed a.jpg to f_1.jpg, moved f_1.jpg away, put another file at f_1.jpg: undo leaves it.
void TestCliJournal::undoLeavesAnItemPutInThePlace()
{
    QFETCH(bool, fromLog);
    const QStringList items = MakeFiles({"a.jpg", "b.jpg"});
    const TRun renamed = RunCli({"rename", m_project, "#1", items[0], items[1], "--yes"});
    QCOMPARE(renamed.ExitCode, 0);
    QFile log(Path(QStringLiteral("rename.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(renamed.Out.toUtf8());
    log.close();
    QVERIFY(QFile::rename(Path("items/f_1.jpg"), Path("moved away.jpg")));
    MakeFiles({"f_1.jpg"});

    const TRun undo = fromLog ? RunCli({"undo", log.fileName(), "--yes"}) : RunCli({"undo", "--yes"});
    QCOMPARE(undo.ExitCode, 1);
    QCOMPARE(undo.Out, Printed(Path("items/f_2.jpg")) + u'\t' + Printed(items[1]) + u'\n');
    QCOMPARE(
        undo.Err,
        QStringLiteral("tarvolin-cli: %1: not moved back to %2: another item has taken its place since the rename\n")
            .arg(QDir::toNativeSeparators(Path("items/f_1.jpg")), QDir::toNativeSeparators(items[0])));
    QCOMPARE(Items(), (QStringList {"b.jpg", "f_1.jpg"}));
}

// The state folder cannot be made: nothing is renamed unless told --no-journal.
void TestCliJournal::unwritableJournalRefusesTheRename()
{
    QFile blocker(Path(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_STATE_HOME", QFile::encodeName(blocker.fileName()));
    const QStringList items = MakeFiles({"a.jpg"});
    const TRun refused = RunCli({"rename", m_project, "#1", items[0], "--yes"});
    QCOMPARE(refused.ExitCode, 2);
    QVERIFY2(refused.Err.startsWith(u"tarvolin-cli: nothing renamed: the journal cannot be written ("),
             qPrintable(refused.Err));
    QVERIFY(refused.Err.endsWith(u"); pass --no-journal to go on without it\n"));
    QCOMPARE(Items(), QStringList {"a.jpg"});

    QCOMPARE(RunCli({"rename", m_project, "#1", items[0], "--yes", "--no-journal"}).ExitCode, 0);
    QCOMPARE(Items(), QStringList {"f_1.jpg"});
}

void TestCliJournal::cutOrEndlessLogIsRefused_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("error");
    QTest::newRow("last line cut inside a path")
        << "cut.log"
        << "cut.log: the last line has no newline: the log was cut; nothing restored";
#ifndef Q_OS_WIN
    QTest::newRow("endless") << "/dev/zero"
                             << "/dev/zero: larger than 512 MiB, no log of rename; nothing restored";
#endif
}

// The log of an interrupted rename ends inside a path that names another item: nothing moves.
void TestCliJournal::cutOrEndlessLogIsRefused()
{
    QFETCH(QString, log);
    QFETCH(QString, error);
    const QStringList items = MakeFiles({"a.jpg", "b.jpg"});
    const TRun renamed = RunCli({"rename", m_project, "#1", items[0], items[1], "--yes"});
    QFile cut(Path(QStringLiteral("cut.log")));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(renamed.Out.toUtf8().chopped(5));
    cut.close();
    QDir::setCurrent(m_dir->path());
    const TRun undo = RunCli({"undo", log, "--yes"});
    QCOMPARE(undo.ExitCode, 2);
    QCOMPARE(undo.Err, QStringLiteral("tarvolin-cli: ") + error + u'\n');
    QCOMPARE(Items(), (QStringList {"f_1.jpg", "f_2.jpg"}));
}

// Ctrl+C in the middle of a long rename: the move under way ends, every moved item has its
// whole line, the journal holds the same moves, the counters are saved, and the exit code is
// the signal's.
void TestCliJournal::signalStopsAfterTheMoveUnderWay()
{
#ifdef Q_OS_WIN
    QSKIP("the signals sent here are POSIX ones");
#else
    const QStringList items = MakeNumberedFiles(20000);
    QProcess rename;
    rename.start(QStringLiteral(TARVOLIN_CLI_PATH), QStringList {"rename", m_project, "#1", "--yes", "--save"} + items);
    QVERIFY(rename.waitForStarted());
    // Sent once the first moves are out: the process is then in the middle of the batch.
    QByteArray out;
    while (out.count('\n') < 100 && rename.waitForReadyRead(30000))
        out += rename.readAllStandardOutput();
    ::kill(static_cast<pid_t>(rename.processId()), SIGINT);
    QVERIFY(rename.waitForFinished(60000));
    out += rename.readAllStandardOutput();
    QCOMPARE(rename.exitStatus(), QProcess::NormalExit);
    QCOMPARE(rename.exitCode(), 130);

    QVERIFY(out.endsWith('\n'));
    const int moved = static_cast<int>(out.count('\n'));
    QVERIFY2(moved < 20000, "the batch ended before the signal came");
    const QStringList renamed = QDir(Path("many")).entryList({"f_*"}, QDir::Files);
    QCOMPARE(renamed.size(), moved);
    QVERIFY(out.endsWith(QFile::encodeName(Path(QStringLiteral("many/f_%1\n").arg(moved)))));
    const QStringList history = RunCli({"history"}).Out.split(u'\t');
    QCOMPARE(history.value(4), QStringLiteral("renamed\n"));
    // The counters were saved: the next run goes on from there.
    const QStringList next = MakeFiles({"z.jpg"});
    QCOMPARE(RunCli({"rename", m_project, "#1", next[0], "--yes"}).Out,
             Printed(next[0]) + u'\t' + Printed(Path(QStringLiteral("items/f_%1.jpg").arg(moved + 1))) + u'\n');
#endif
}

// A rename of 20,000 files killed at random moments, several times: every file is still there
// once, and undo gives every moved one its old name back.
void TestCliJournal::killedRenameIsUndoneWhole()
{
#ifdef Q_OS_WIN
    QSKIP("the kill sent here is a POSIX signal");
#else
    constexpr int FileCount = 20000;
    const QStringList items = MakeNumberedFiles(FileCount);
    QList<int> all;
    for (int i = 0; i < FileCount; ++i)
        all << i;
    for (int round = 0; round < 3; ++round) {
        QProcess rename;
        rename.start(QStringLiteral(TARVOLIN_CLI_PATH), QStringList {"rename", m_project, "#1", "--yes"} + items);
        QVERIFY(rename.waitForStarted());
        const int killAfter = QRandomGenerator::global()->bounded(1, FileCount - 1000);
        QByteArray out;
        while (out.count('\n') < killAfter && rename.waitForReadyRead(30000))
            out += rename.readAllStandardOutput();
        rename.kill();
        QVERIFY(rename.waitForFinished(60000));
        QCOMPARE(rename.exitStatus(), QProcess::CrashExit);

        QCOMPARE(NumbersHeld(), all);
        const TRun undo = RunCli({"undo", "--yes"});
        QVERIFY2(undo.ExitCode == 0, qPrintable(undo.Err));
        QVERIFY2(undo.Err.contains(u"was interrupted"), qPrintable(undo.Err));
        QCOMPARE(QDir(Path("many")).entryList({"f_*"}, QDir::Files), QStringList());
        QCOMPARE(NumbersHeld(), all);
    }
#endif
}

// Three items in a circle: the dry run prints what the rename does, and both the log and the
// journal give every item its old name back.
void TestCliJournal::renumberingInPlaceIsUndoneWhole()
{
    const QStringList paths = MakeFiles({"f_1", "f_2", "f_3"});
    const QStringList arguments {"rename", m_project, "numbered", paths[1], paths[2], paths[0]};
    const QStringList renamed {"f_1=f_2", "f_2=f_3", "f_3=f_1"};
    const QStringList original {"f_1=f_1", "f_2=f_2", "f_3=f_3"};
    const auto held = [this] {
        QStringList entries;
        for (const QString& name : QDir(Path("items")).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            QFile file(Path("items/" + name));
            entries << name + u'=' + (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : "?");
        }
        return entries;
    };

    const TRun dry = RunCli(arguments + QStringList {"--dry-run"});
    const TRun real = RunCli(arguments + QStringList {"--yes"});
    QCOMPARE(real.ExitCode, 0);
    QCOMPARE(real.Out, dry.Out);
    QCOMPARE(real.Out.count(u'\n'), 3);
    QCOMPARE(held(), renamed);

    QFile log(Path("rename.log"));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(real.Out.toUtf8());
    log.close();
    const TRun dryUndo = RunCli({"undo", log.fileName(), "--dry-run"});
    const TRun undo = RunCli({"undo", log.fileName(), "--yes"});
    QCOMPARE(undo.ExitCode, 0);
    QCOMPARE(undo.Out, dryUndo.Out);
    QCOMPARE(held(), original);

    QCOMPARE(RunCli(arguments + QStringList {"--yes"}).ExitCode, 0);
    QCOMPARE(held(), renamed);
    QCOMPARE(RunCli({"undo", "--yes"}).ExitCode, 0);
    QCOMPARE(held(), original);
}

// Ctrl+C during an undo: the undo stops after the move under way and stays unfinished; history
// says so, and the next plain undo goes on with the same batch, not the one before it.
void TestCliJournal::interruptedUndoGoesOnWithItsBatch()
{
#ifdef Q_OS_WIN
    QSKIP("the signal sent here is a POSIX one");
#else
    const QStringList older = MakeFiles({"a.jpg", "b.jpg"});
    QCOMPARE(RunCli({"rename", m_project, "numbered", older[0], older[1], "--yes", "--save"}).ExitCode, 0);
    constexpr int FileCount = 300;
    const QStringList items = MakeNumberedFiles(FileCount);
    QCOMPARE(RunCli(QStringList {"rename", m_project, "#1", "--yes"} + items).ExitCode, 0);

    // The seam holds the undo before its item 100 until a signal comes: the signal is a real one.
    QProcess undo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARVOLIN_TEST_WAIT_AT"), QStringLiteral("100"));
    undo.setProcessEnvironment(environment);
    undo.setReadChannel(QProcess::StandardError);
    undo.start(QStringLiteral(TARVOLIN_CLI_PATH), {"undo", "--yes"});
    QVERIFY(undo.waitForStarted());
    QByteArray err;
    while (!err.contains("waiting for a signal") && undo.waitForReadyRead(30000))
        err += undo.readAllStandardError();
    QVERIFY2(err.contains("waiting for a signal"), err.constData());
    ::kill(static_cast<pid_t>(undo.processId()), SIGINT);
    QVERIFY(undo.waitForFinished(60000));
    QCOMPARE(undo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(undo.exitCode(), 130);
    QCOMPARE(undo.readAllStandardOutput().count('\n'), 100);
    QCOMPARE(QDir(Path("many")).entryList({"IMG_*"}, QDir::Files).size(), 100);

    QStringList history = RunCli({"history"}).Out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(history.size(), 3);
    QVERIFY2(history[0].endsWith(u"\tundo of 2, interrupted: 100 of 300 moved"), qPrintable(history[0]));
    QVERIFY2(history[1].endsWith(u"\trenamed"), qPrintable(history[1]));

    const TRun rest = RunCli({"undo", "--yes"});
    QVERIFY2(rest.ExitCode == 0, qPrintable(rest.Err));
    QCOMPARE(rest.Out.count(u'\n'), FileCount - 100);
    QCOMPARE(QDir(Path("many")).entryList({"IMG_*"}, QDir::Files).size(), FileCount);
    QCOMPARE(NumbersHeld().size(), FileCount);
    // The older batch stays renamed.
    QCOMPARE(Items(), (QStringList {"f_1.jpg", "f_2.jpg"}));
    history = RunCli({"history"}).Out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(history.size(), 4);
    QVERIFY2(history[0].endsWith(u"\tundo of 2"), qPrintable(history[0]));
    QVERIFY2(history[2].endsWith(u"\tundone"), qPrintable(history[2]));
    QVERIFY2(history[3].endsWith(u"\trenamed"), qPrintable(history[3]));
#endif
}

// A closed batch damaged in its middle is reported once, and its items are looked for; a batch
// cut among its items gives back the items it still names and says that the rest are unknown,
// with an exit code that says not everything came back.
void TestCliJournal::damageIsReportedAndTheUndoSaysWhatIsMissing()
{
    constexpr int FileCount = 50;
    const QStringList items = MakeNumberedFiles(FileCount);
    QCOMPARE(RunCli(QStringList {"rename", m_project, "#1", "--yes"} + items).ExitCode, 0);
    const QString batchFile = Path(QStringLiteral("state/tarvolin/00000001.journal"));
    QFile file(batchFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    QVERIFY(whole.contains("\nD\t25\n"));

    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(whole).replace("\nD\t25\n", "\nD\tx\n"));
    file.close();
    TRun history = RunCli({"history"});
    QVERIFY2(history.Err.contains(u"journal batch 1 is damaged"), qPrintable(history.Err));
    QVERIFY2(history.Out.endsWith(u"\tinterrupted: 50 of 50 moved\n"), qPrintable(history.Out));
    history = RunCli({"history"});
    QCOMPARE(history.Err, QString());
    TRun undo = RunCli({"undo", "--yes"});
    QVERIFY2(undo.ExitCode == 0, qPrintable(undo.Err));
    QCOMPARE(QDir(Path("many")).entryList({"IMG_*"}, QDir::Files).size(), FileCount);

    // The same batch again, its file cut after its first 25 items.
    QCOMPARE(RunCli(QStringList {"rename", m_project, "#1", "--yes"} + items).ExitCode, 0);
    const QString secondFile = Path(QStringLiteral("state/tarvolin/00000003.journal"));
    QFile second(secondFile);
    QVERIFY(second.open(QIODevice::ReadOnly));
    QByteArray cut = second.readAll();
    second.close();
    qsizetype end = 0;
    for (int line = 0; line < 2 + 25; ++line)
        end = cut.indexOf('\n', end) + 1;
    cut.truncate(end);
    QVERIFY(second.open(QIODevice::WriteOnly));
    second.write(cut);
    second.close();
    undo = RunCli({"undo", "--yes"});
    QCOMPARE(undo.ExitCode, 1);
    QVERIFY2(undo.Err.contains(u"items after the cut are not known"), qPrintable(undo.Err));
    QCOMPARE(undo.Out.count(u'\n'), 25);
    QCOMPARE(QDir(Path("many")).entryList({"IMG_*"}, QDir::Files).size(), 25);
    QCOMPARE(NumbersHeld().size(), FileCount);
}

// A circle killed while one of its items is parked, then more one-item renames than the journal
// keeps: the first of them finds the cut batch and gives the parked item a name.
void TestCliJournal::renameFindsAKilledCircleFirst()
{
#ifdef Q_OS_WIN
    QSKIP("the kill comes from a POSIX file-size limit");
#else
    const QStringList paths = MakeFiles({"f_1", "f_2", "f_3"});
    // Standard output is already as long as a file may grow: the first line, written once the
    // move after the parking is done, ends the process.
    constexpr rlim_t limit = 1 << 20;
    QFile full(Path(QStringLiteral("full.out")));
    QVERIFY(full.open(QIODevice::WriteOnly) && full.resize(limit));
    full.close();
    const TRun killed = RunCliWithFileLimit({"rename", m_project, "numbered", paths[1], paths[2], paths[0], "--yes"},
                                            limit, true, full.fileName());
    QCOMPARE(killed.ExitCode, -1);
    const QDir items(Path(QStringLiteral("items")));
    QCOMPARE(items.entryList({".tarvolin-*.tmp"}, QDir::Files | QDir::Hidden).size(), 1);

    QVERIFY(QDir().mkpath(Path(QStringLiteral("one"))));
    QFile one(Path(QStringLiteral("one/a.jpg")));
    QVERIFY(one.open(QIODevice::NewOnly));
    one.close();
    for (int run = 0; run <= 100; ++run) {
        const TRun renamed
            = RunCli({"rename", m_project, "numbered", run == 0 ? one.fileName() : Path("one/f_1.jpg"), "--yes"});
        QVERIFY2(renamed.ExitCode == 0, qPrintable(renamed.Err));
        if (run == 0)
            QVERIFY2(renamed.Err.startsWith(u"tarvolin-cli: batch 1 was interrupted: "), qPrintable(renamed.Err));
    }
    QCOMPARE(RunCli({"history"}).ExitCode, 0);
    QCOMPARE(items.entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList {"f_1", "f_2", "f_3"}));
    QStringList held;
    for (const QString& name : items.entryList(QDir::Files)) {
        QFile file(items.filePath(name));
        held << (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
    }
    std::sort(held.begin(), held.end());
    QCOMPARE(held, (QStringList {"f_1", "f_2", "f_3"}));
#endif
}

// 9,000 files 3,800 bytes deep: a journal and a log of some 70 MB each, more than the 64 MiB
// once read. history lists the batch, and undo of the rename's own log, checked against the
// journal, gives every file its old name back.
void TestCliJournal::batchPastSixtyFourMiBIsRecordedAndUndone()
{
#ifdef Q_OS_WIN
    QSKIP("paths of 3,800 bytes are past what Windows programs take by default");
#else
    constexpr int FileCount = 9000;
    QString deep = Path(QStringLiteral("deep"));
    while (deep.size() < 3800)
        deep += u'/' + QString(200, u'd');
    QVERIFY(QDir().mkpath(deep));
    QFile list(Path(QStringLiteral("list")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    for (int i = 0; i < FileCount; ++i) {
        QFile file(deep + QStringLiteral("/IMG_%1").arg(i, 5, 10, QChar(u'0')));
        QVERIFY(file.open(QIODevice::NewOnly));
        list.write(QFile::encodeName(file.fileName()) + '\n');
    }
    list.close();

    const TRun renamed = RunCli({"rename", m_project, "numbered", "--yes", "--paths-from", list.fileName()});
    QVERIFY2(renamed.ExitCode == 0, qPrintable(renamed.Err.left(1000)));
    QCOMPARE(renamed.Out.count(u'\n'), FileCount);
    QVERIFY(renamed.Out.size() > 64 * 1024 * 1024);
    QVERIFY(QFileInfo(Path(QStringLiteral("state/tarvolin/00000001.journal"))).size() > 64 * 1024 * 1024);
    QFile log(Path(QStringLiteral("rename.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(renamed.Out.toUtf8());
    log.close();

    const TRun history = RunCli({"history"});
    QCOMPARE(history.Err, QString());
    QVERIFY2(history.Out.startsWith(u"1\t") && history.Out.endsWith(u"\t9000\tnumbered\trenamed\n"),
             qPrintable(history.Out));
    // The log is checked against the journal's record of the batch, identities and all.
    const TRun undo = RunCli({"undo", log.fileName(), "--yes"});
    QVERIFY2(undo.ExitCode == 0, qPrintable(undo.Err.left(1000)));
    QCOMPARE(undo.Out.count(u'\n'), FileCount);
    const QDir folder(deep);
    QCOMPARE(folder.entryList({"f_*"}, QDir::Files), QStringList());
    QCOMPARE(folder.entryList({"IMG_*"}, QDir::Files).size(), FileCount);
#endif
}

// The journal's disk fills in the middle of a batch (a file-size limit stands for it: the items'
// record fits, the moves' lines do not): the rename stops before its next move, says why and
// exits 1; the next run finds what had moved, and undo gives it back.
void TestCliJournal::fullJournalDiskStopsTheRename()
{
#ifdef Q_OS_WIN
    QSKIP("the full disk is a POSIX file-size limit");
#else
    constexpr int FileCount = 4000;
    const QStringList items = MakeNumberedFiles(FileCount);
    QList<int> all;
    for (int i = 0; i < FileCount; ++i)
        all << i;
    const QStringList arguments = QStringList {"rename", m_project, "numbered", "--yes"} + items;
    // The bytes recorded before the first move, from the same batch in another journal, undone.
    qputenv("XDG_STATE_HOME", QFile::encodeName(Path(QStringLiteral("measure"))));
    QCOMPARE(RunCli(arguments).ExitCode, 0);
    QFile measured(Path(QStringLiteral("measure/tarvolin/00000001.journal")));
    QVERIFY(measured.open(QIODevice::ReadOnly));
    const qsizetype ready = measured.readAll().indexOf("\nR\n") + 3;
    QVERIFY(ready > 3);
    QCOMPARE(RunCli({"undo", "--yes"}).ExitCode, 0);
    QCOMPARE(NumbersHeld(), all);

    // Room for a sixth of the moves' lines: the lines go out in pieces of at most 16 KiB, so
    // the disk fills long before the last move.
    qputenv("XDG_STATE_HOME", QFile::encodeName(Path(QStringLiteral("state"))));
    const TRun stopped = RunCliWithFileLimit(arguments, rlim_t(ready + 4096), false);
    QCOMPARE(stopped.ExitCode, 1);
    const int moved = static_cast<int>(stopped.Out.count(u'\n'));
    QVERIFY2(moved > 0 && moved < FileCount, qPrintable(QString::number(moved)));
    QCOMPARE(stopped.Err,
             QStringLiteral("tarvolin-cli: stopped: the journal cannot be written (File too large); "
                            "%1 item(s) left as they are\n")
                 .arg(FileCount - moved));
    QCOMPARE(QDir(Path("many")).entryList({"f_*"}, QDir::Files).size(), moved);
    QCOMPARE(NumbersHeld(), all);

    const TRun history = RunCli({"history"});
    QVERIFY2(history.Err.contains(QStringLiteral("batch 1 was interrupted: %1 of 4000 item(s)").arg(moved)),
             qPrintable(history.Err));
    const TRun undo = RunCli({"undo", "--yes"});
    QVERIFY2(undo.ExitCode == 0, qPrintable(undo.Err));
    QCOMPARE(QDir(Path("many")).entryList({"f_*"}, QDir::Files), QStringList());
    QCOMPARE(NumbersHeld(), all);

    // An undo is stopped the same way, and the next undo goes on with what it left.
    QCOMPARE(RunCli(arguments).ExitCode, 0);
    const TRun undoStopped = RunCliWithFileLimit({"undo", "--yes"}, rlim_t(ready + 4096), false);
    QCOMPARE(undoStopped.ExitCode, 1);
    QVERIFY2(undoStopped.Err.contains(u"stopped: the journal cannot be written (File too large)"),
             qPrintable(undoStopped.Err));
    const int restored = static_cast<int>(QDir(Path("many")).entryList({"IMG_*"}, QDir::Files).size());
    QVERIFY2(restored > 0 && restored < FileCount, qPrintable(QString::number(restored)));
    const TRun rest = RunCli({"undo", "--yes"});
    QVERIFY2(rest.ExitCode == 0, qPrintable(rest.Err));
    QCOMPARE(QDir(Path("many")).entryList({"f_*"}, QDir::Files), QStringList());
    QCOMPARE(NumbersHeld(), all);
#endif
}

QTEST_GUILESS_MAIN(TestCliJournal)
#include "tst_clijournal.moc"
