// tarvolin-cli undo: the lines a rename printed give every item its old name back.
#include "CliProcess.h"
#include "UnitData.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A path the tests give as bytes, as Qt names it: on Windows, whose names are UTF-16, the bytes
// are UTF-8.
QString Name(const QByteArray& path)
{
#ifdef Q_OS_WIN
    return QString::fromUtf8(path);
#else
    return QFile::decodeName(path);
#endif
}

// On Linux names are bytes, which Qt could not name when they are not UTF-8; Windows names
// are UTF-16, the tests give them as UTF-8.
bool Exists(const QByteArray& path)
{
#ifdef Q_OS_WIN
    return QFileInfo::exists(Name(path));
#else
    struct stat status;
    return lstat(path.constData(), &status) == 0;
#endif
}

bool CreateFile(const QByteArray& path)
{
#ifdef Q_OS_WIN
    QFile file(Name(path));
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
#else
    const int descriptor = open(path.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (descriptor < 0)
        return false;
    close(descriptor);
    return true;
#endif
}

// A path as the tool prints it on standard output, and as it names it in a message.
QByteArray Out(const QByteArray& path)
{
    return Printed(Name(path)).toUtf8();
}

QByteArray Said(const QByteArray& path)
{
    return QDir::toNativeSeparators(Name(path)).toUtf8();
}

bool WriteFile(const QByteArray& path, const QByteArray& bytes)
{
    QFile file(Name(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The files of a folder, sorted, but for the project and the log the tests put there.
QStringList Items(const QByteArray& folder)
{
    QStringList names = QDir(Name(folder)).entryList(QDir::Files);
    names.removeOne(QStringLiteral("project.tvx"));
    names.removeOne(QStringLiteral("rename.log"));
    names.sort();
    return names;
}

} // namespace

class TestCliUndo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void renameThenUndoRestoresEveryName();
    void itemsThatCannotGoBackStayAndTheRestGoBack();
    void malformedLogMovesNothing_data();
    void malformedLogMovesNothing();
    void dryRunFollowsTheOrderOfTheRealRun_data();
    void dryRunFollowsTheOrderOfTheRealRun();
    void japaneseNamesOfProjectAndLog();
    void logOnStandardInputAsksOnTheTerminal_data();
    void logOnStandardInputAsksOnTheTerminal();
    void refusals_data();
    void refusals();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_root;
    QByteArray m_project;
};

// The pattern "keep": the item's own name, "_" and a three-digit counter standing at 1.
void TestCliUndo::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = QFile::encodeName(m_dir->path());
    m_project = m_root + "/project.tvx";
    TDataBase store(QStringLiteral("cli-undo-project"));
    QSqlQuery query(store.Connection());
    QVERIFY(query.exec(QStringLiteral("INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'n', 5, '1')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'keep'), (2, 'numbered')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES "
                                      "(1, 1, 1, NULL, 0), (1, 2, 2, '_', 0), (1, 3, 5, NULL, 1), "
                                      "(2, 1, 2, 'n_', 0), (2, 2, 5, NULL, 1)")));
    store.SaveToFile(Name(m_project));
}

void TestCliUndo::cleanup()
{
    RemoveTreeBytes(m_root);
}

// Old names with a space, a tab, a newline, a backslash, a leading dash and bytes that are not
// UTF-8 travel through the log escaped and come back byte for byte, the log read from a file and
// from standard input. (A composed name may hold no control character, so the pattern leaves
// out the item's own name.)
void TestCliUndo::renameThenUndoRestoresEveryName()
{
#ifdef Q_OS_WIN // no tab, line break or backslash in a Windows name; names are UTF-16
    const QList<QByteArray> names
        = {"two words.jpg", "-dash.jpg", "caf\xc3\xa9.jpg", "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.png"};
#else
    const QList<QByteArray> names = {"two words.jpg",
                                     "tab\there.jpg",
                                     "line\nbreak.jpg",
                                     "back\\slash.txt",
                                     "-dash.jpg",
                                     "caf\xe9.jpg",
                                     "\x83\x65\x83\x58\x83\x67.png"};
#endif
    QList<QByteArray> renameArguments = {"rename", m_project, "numbered"};
    for (const QByteArray& name : names) {
        QVERIFY(CreateFile(m_root + '/' + name));
        renameArguments << "./" + name;
    }
    renameArguments << "--yes";
    const TByteRun rename = RunCliBytes(m_root, renameArguments);
    QCOMPARE(rename.Err, QByteArray());
    QCOMPARE(rename.ExitCode, 0);
    for (const QByteArray& name : names)
        QVERIFY(!Exists(m_root + '/' + name));

    for (const bool fromStandardInput : {false, true}) {
        if (fromStandardInput) {
            const TByteRun again = RunCliBytes(m_root, renameArguments);
            QCOMPARE(again.ExitCode, 0);
        }
        QVERIFY(WriteFile(m_root + "/rename.log", rename.Out));
        const TByteRun undo = fromStandardInput ? RunCliBytes(m_root, {"undo", "-", "--yes"}, rename.Out)
                                                : RunCliBytes(m_root, {"undo", "rename.log", "--yes"});
        QCOMPARE(undo.Err, QByteArray());
        QCOMPARE(undo.ExitCode, 0);
        for (const QByteArray& name : names)
            QVERIFY2(Exists(m_root + '/' + name), name.constData());
        // Last line first, each as NEW, tab, OLD.
        QList<QByteArray> expected;
        for (const QByteArray& line : rename.Out.split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            if (tab > 0)
                expected.prepend(line.mid(tab + 1) + '\t' + line.left(tab) + '\n');
        }
        QCOMPARE(undo.Out, expected.join());
    }
}

// An item whose NEW is gone, and one whose OLD is taken meanwhile, stay as they are; the rest
// get their names back and the exit code says not all did. The dry run says the same.
void TestCliUndo::itemsThatCannotGoBackStayAndTheRestGoBack()
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        QVERIFY(CreateFile(m_root + '/' + name));
    const TByteRun rename = RunCliBytes(m_root, {"rename", m_project, "keep", "a.jpg", "b.jpg", "c.jpg", "--yes"});
    QCOMPARE(rename.ExitCode, 0);
    QVERIFY(QFile::remove(Name(m_root + "/a_001.jpg")));
    QVERIFY(CreateFile(m_root + "/b.jpg"));
    QVERIFY(WriteFile(m_root + "/rename.log", rename.Out));

    const TByteRun dryRun = RunCliBytes(m_root, {"undo", "rename.log", "--dry-run"});
    const TByteRun undo = RunCliBytes(m_root, {"undo", "rename.log", "--yes"});
    QCOMPARE(dryRun.Err, undo.Err);
    QCOMPARE(dryRun.Out, undo.Out);
    QCOMPARE(dryRun.ExitCode, 1);
    QCOMPARE(undo.ExitCode, 1);
    QCOMPARE(undo.Out, Out(m_root + "/c_003.jpg") + '\t' + Out(m_root + "/c.jpg") + '\n');
    QVERIFY(Exists(m_root + "/c.jpg"));
    QVERIFY(Exists(m_root + "/b_002.jpg"));
    QVERIFY(undo.Err.contains(Said(m_root + "/a_001.jpg") + ": not moved back to " + Said(m_root + "/a.jpg") + ": "));
    QVERIFY(undo.Err.contains(Said(m_root + "/b_002.jpg") + ": not moved back to " + Said(m_root + "/b.jpg") + ": "));
}

void TestCliUndo::malformedLogMovesNothing_data()
{
    QTest::addColumn<QByteArray>("badLine");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("one field") << QByteArray("just-one-path") << QByteArray("line 2: expected OLD and NEW");
    QTest::newRow("three fields") << QByteArray("a\tb\tc") << QByteArray("line 2: expected OLD and NEW");
    QTest::newRow("unknown escape") << QByteArray("a\\x\tb") << QByteArray("line 2: OLD holds a backslash");
    QTest::newRow("backslash at the end") << QByteArray("a\tb\\") << QByteArray("line 2: NEW holds a backslash");
    QTest::newRow("empty old") << QByteArray("\tb") << QByteArray("line 2: OLD names no file or folder");
    QTest::newRow("parent folder") << QByteArray("a\t..") << QByteArray("line 2: NEW names no file or folder");
    // The system reads a path up to its NUL byte: another item would move.
    QTest::newRow("NUL byte in NEW") << QByteArray("other.jpg\tnew.jpg") + '\0' + ".png"
                                     << QByteArray("line 2: NEW holds a NUL byte");
    QTest::newRow("NUL byte in OLD") << QByteArray("old.jpg") + '\0' + "x\tnew.jpg"
                                     << QByteArray("line 2: OLD holds a NUL byte");
    // A rename never moves an item to another folder.
    QTest::newRow("OLD in another folder")
        << QByteArray("sub/old.jpg\tnew.jpg") << QByteArray("line 2: OLD and NEW lie in different folders");
    QTest::newRow("OLD climbing back to NEW's folder")
        << QByteArray("sub/../old.jpg\tnew.jpg") << QByteArray("line 2: OLD climbs with \"..\"");
    QTest::newRow("both climbing") << QByteArray("../x/old.jpg\t../x/new.jpg")
                                   << QByteArray("line 2: OLD climbs with \"..\"");
}

// One bad line anywhere: its number and what is wrong, exit 2, and not even the sound lines move.
void TestCliUndo::malformedLogMovesNothing()
{
    QFETCH(QByteArray, badLine);
    QFETCH(QByteArray, message);
    QVERIFY(CreateFile(m_root + "/new.jpg"));
    QVERIFY(QDir().mkdir(Name(m_root + "/sub")));
    QVERIFY(WriteFile(m_root + "/rename.log", m_root + "/old.jpg\t" + m_root + "/new.jpg\n" + badLine + '\n'));

    const TByteRun undo = RunCliBytes(m_root, {"undo", "rename.log", "--yes"});
    QCOMPARE(undo.ExitCode, 2);
    QVERIFY2(undo.Err.contains("rename.log: " + message), undo.Err.constData());
    QCOMPARE(undo.Out, QByteArray());
    QVERIFY(Exists(m_root + "/new.jpg"));
    QVERIFY(!Exists(m_root + "/old.jpg"));
    QVERIFY(!Exists(m_root + "/other.jpg"));
    QVERIFY(!Exists(m_root + "/sub/old.jpg"));
}

void TestCliUndo::dryRunFollowsTheOrderOfTheRealRun_data()
{
    QTest::addColumn<QList<QByteArray>>("items");
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QList<QByteArray>>("moves"); // NEW, OLD, NEW, OLD, ... in the order undone
    QTest::addColumn<QStringList>("after");

    // a became b and c became a: undone last line first, a goes back to c, which frees a for b.
    QTest::newRow("a name freed for an earlier line")
        << QList<QByteArray> {"a", "b"} << QByteArray("a\tb\nc\ta\n") << QList<QByteArray> {"a", "c", "b", "a"}
        << QStringList {"a", "c"};
    // Q.jpg goes back to c.jpg first, which frees q.jpg for b.jpg also where case does not tell
    // names apart.
    QTest::newRow("a name freed in another case")
        << QList<QByteArray> {"b.jpg", "Q.jpg"} << QByteArray("q.jpg\tb.jpg\nc.jpg\tQ.jpg\n")
        << QList<QByteArray> {"Q.jpg", "c.jpg", "b.jpg", "q.jpg"} << QStringList {"c.jpg", "q.jpg"};
}

// The dry run prints what the real run does and moves nothing.
void TestCliUndo::dryRunFollowsTheOrderOfTheRealRun()
{
    QFETCH(QList<QByteArray>, items);
    QFETCH(QByteArray, log);
    QFETCH(QList<QByteArray>, moves);
    QFETCH(QStringList, after);
    QStringList before;
    for (const QByteArray& item : items) {
        QVERIFY(CreateFile(m_root + '/' + item));
        before << QString::fromUtf8(item);
    }
    before.sort();
    QVERIFY(WriteFile(m_root + "/rename.log", log));
    QByteArray printed;
    for (qsizetype i = 0; i + 1 < moves.size(); i += 2)
        printed += Out(m_root + '/' + moves[i]) + '\t' + Out(m_root + '/' + moves[i + 1]) + '\n';

    const TByteRun dryRun = RunCliBytes(m_root, {"undo", "rename.log", "--dry-run"});
    QCOMPARE(dryRun.Err, QByteArray());
    QCOMPARE(dryRun.Out, printed);
    QCOMPARE(dryRun.ExitCode, 0);
    QCOMPARE(Items(m_root), before);

    const TByteRun undo = RunCliBytes(m_root, {"undo", "rename.log", "--yes"});
    QCOMPARE(undo.Err, QByteArray());
    QCOMPARE(undo.Out, printed);
    QCOMPARE(undo.ExitCode, 0);
    QCOMPARE(Items(m_root), after);
}

// A project and a log with Japanese names are opened by the names given: the project is
// listed, renamed after and saved back, and the log undone dry and for real.
void TestCliUndo::japaneseNamesOfProjectAndLog()
{
    const QByteArray project = "\xe4\xbf\x9d\xe5\xad\x98.tvx"; // 保存.tvx
    const QByteArray log = "\xe8\xa8\x98\xe9\x8c\xb2.log"; // 記録.log
    QVERIFY(QFile::copy(Name(m_project), Name(m_root + '/' + project)));
    QVERIFY(CreateFile(m_root + "/a.jpg"));

    const TByteRun rename = RunCliBytes(m_root, {"rename", project, "keep", "a.jpg", "--yes", "--save"});
    QCOMPARE(rename.Err, QByteArray());
    QCOMPARE(rename.Out, Out(m_root + "/a.jpg") + '\t' + Out(m_root + "/a_001.jpg") + '\n');
    const TByteRun listed = RunCliBytes(m_root, {"list", project});
    QCOMPARE(listed.ExitCode, 0);
    QVERIFY2(listed.Out.contains("V\t1\t5\tn\t2\n"), listed.Out.constData()); // the counter saved advanced

    QVERIFY(WriteFile(m_root + '/' + log, rename.Out));
    for (const char* mode : {"--dry-run", "--yes"}) {
        const TByteRun undo = RunCliBytes(m_root, {"undo", log, mode});
        QCOMPARE(undo.Err, QByteArray());
        QCOMPARE(undo.Out, Out(m_root + "/a_001.jpg") + '\t' + Out(m_root + "/a.jpg") + '\n');
        QCOMPARE(undo.ExitCode, 0);
    }
    QVERIFY(Exists(m_root + "/a.jpg"));
}

void TestCliUndo::logOnStandardInputAsksOnTheTerminal_data()
{
    AddAnswerRows();
}

// With the log on standard input, the question is asked and answered on the terminal itself.
void TestCliUndo::logOnStandardInputAsksOnTheTerminal()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, exitCode);
    if (const QString reason = NoTerminalReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    QVERIFY(CreateFile(m_root + "/new.jpg"));
    QVERIFY(WriteFile(m_root + "/rename.log", "old.jpg\tnew.jpg\n"));
    const QByteArray command = "cd '" + m_root + "' && '" TARVOLIN_CLI_PATH "' undo - <rename.log 2>questions.txt";

    QCOMPARE(RunOnTerminal(QString::fromUtf8(command), answer), exitCode);
    QFile questions(Name(m_root + "/questions.txt"));
    QVERIFY(questions.open(QIODevice::ReadOnly));
    QCOMPARE(questions.readAll(),
             Said(m_root + "/new.jpg") + " -> " + Said(m_root + "/old.jpg")
                 + "\n1 item(s) get their old names back.\nUndo? [y/N] ");
    QCOMPARE(Exists(m_root + "/old.jpg"), exitCode == 0);
}

void TestCliUndo::refusals_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("no terminal to ask on")
        << QList<QByteArray> {"undo", "rename.log"} << QByteArray("there is no terminal to confirm on");
    QTest::newRow("unreadable log") << QList<QByteArray> {"undo", "missing.log", "--yes"}
                                    << QByteArray("missing.log: ");
    // Without a log undo takes the journal's newest batch (tst_clijournal); not both.
    QTest::newRow("a log and a batch") << QList<QByteArray> {"undo", "rename.log", "--batch", "1", "--yes"}
                                       << QByteArray("undo takes one log");
    QTest::newRow("a batch that is no number")
        << QList<QByteArray> {"undo", "--batch", "x", "--yes"} << QByteArray("--batch: x is no batch's ID");
    QTest::newRow("empty log name") << QList<QByteArray> {"undo", "", "--yes"} << QByteArray("undo takes one log");
    QTest::newRow("two logs") << QList<QByteArray> {"undo", "rename.log", "rename.log"}
                              << QByteArray("undo takes one log");
}

// Wrong usage and an unreadable log: exit 2 and nothing moved.
void TestCliUndo::refusals()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, message);
    QVERIFY(CreateFile(m_root + "/new.jpg"));
    QVERIFY(WriteFile(m_root + "/rename.log", "old.jpg\tnew.jpg\n"));

    const TByteRun undo = RunCliBytes(m_root, arguments);
    QCOMPARE(undo.ExitCode, 2);
    QVERIFY2(undo.Err.contains(message), undo.Err.constData());
    QVERIFY(Exists(m_root + "/new.jpg"));
}

QTEST_GUILESS_MAIN(TestCliUndo)
#include "tst_cliundo.moc"
