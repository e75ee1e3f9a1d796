#include "../support/DeepTree.h"
#include "CliProcess.h"
#include "UnitData.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

// tarvolin-cli rename|preview --paths-from FILE [--null]: lists larger than a command line, and
// items the command reaches in folders beyond the system's path limit.
class TestCliPathsFrom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listIsRead_data();
    void listIsRead();
    void listFromAFile();
    void questionIsAskedOnTheTerminal_data();
    void questionIsAskedOnTheTerminal();
    void hundredThousandPaths();
    void overlongLineIsRefusedBriefly();
    void largeListsTakeLittleMemory_data();
    void largeListsTakeLittleMemory();
    void itemBeyondThePathLimit();

private:
    QByteArray Native(const QByteArray& name) const { return m_root + '/' + name; }
    void MakeFile(const QByteArray& name);
    // The names in the folder, by their bytes, the project aside.
    QList<QByteArray> Names() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_root;
};

// The project's pattern "x" is the item's own name, then "_x".
void TestCliPathsFrom::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = QFile::encodeName(m_dir->path());
    TDataBase store(QStringLiteral("cli-paths-from-project"));
    QSqlQuery query(store.Connection());
    QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'x')")));
    QVERIFY(query.exec(QStringLiteral(
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 1, NULL, 0), (1, 2, 2, '_x', 0)")));
    store.SaveToFile(m_dir->filePath(QStringLiteral("p.tvx")));
    qputenv("XDG_STATE_HOME", Native("state"));
}

void TestCliPathsFrom::cleanup()
{
    RemoveTreeBytes(m_root);
    m_dir.reset();
}

void TestCliPathsFrom::MakeFile(const QByteArray& name)
{
    std::FILE* file = std::fopen(Native(name).constData(), "wbx");
    QVERIFY(file);
    std::fclose(file);
}

QList<QByteArray> TestCliPathsFrom::Names() const
{
    QList<QByteArray> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_root.toStdString())) {
        const QByteArray name = QByteArray::fromStdString(entry.path().filename().string());
        if (name != "p.tvx" && name != "state" && name != "list")
            names << name;
    }
    std::sort(names.begin(), names.end());
    return names;
}

void TestCliPathsFrom::listIsRead_data()
{
    QTest::addColumn<QByteArray>("list"); // on standard input, paths relative to the folder
    QTest::addColumn<bool>("null");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QList<QByteArray>>("names"); // in the folder afterwards
    QTest::addColumn<QString>("error"); // a part of standard error

    const QList<QByteArray> untouched {"a.jpg", "b.jpg", "caf\xe9.jpg"};
    const QList<QByteArray> both {"a_x.jpg", "b_x.jpg", "caf\xe9.jpg"};
    QTest::newRow("lines") << QByteArray("a.jpg\nb.jpg\n") << false << 0 << both << QString();
    QTest::newRow("lines, the last without its newline")
        << QByteArray("a.jpg\nb.jpg") << false << 0 << both << QString();
    QTest::newRow("NUL-separated") << QByteArray("a.jpg\0b.jpg\0", 12) << true << 0 << both << QString();
    QTest::newRow("NUL-separated, the last path whole without its NUL")
        << QByteArray("a.jpg\0b.jpg", 11) << true << 0 << both << QString();
    QTest::newRow("NUL-separated, cut inside the last path")
        << QByteArray("a.jpg\0b.j", 9) << true << 2 << untouched << QStringLiteral("it was cut short; nothing done");
    QTest::newRow("an empty line") << QByteArray("a.jpg\n\nb.jpg\n") << false << 1 << both
                                   << QStringLiteral("-: line 2: an empty path names no item to rename");
    QTest::newRow("an empty NUL-separated path") << QByteArray("\0a.jpg\0b.jpg\0", 13) << true << 1 << both
                                                 << QStringLiteral("-: path 1: an empty path names no item to rename");
    QTest::newRow("a NUL-separated list read as lines")
        << QByteArray("a.jpg\0b.jpg\0", 12) << false << 1 << untouched << QStringLiteral("--null?");
    QTest::newRow("a name that is not UTF-8") << QByteArray("caf\xe9.jpg\n") << false << 0
                                              << QList<QByteArray> {"a.jpg", "b.jpg", "caf\xe9_x.jpg"} << QString();
    // The CR is the path's own: the name composed from it holds a control character.
    QTest::newRow("a line ending in CR LF") << QByteArray("a.jpg\r\nb.jpg\n") << false << 1 << untouched
                                            << QStringLiteral("には名前に使えない文字が含まれています");
    QTest::newRow("an empty list") << QByteArray() << false << 2 << untouched
                                   << QStringLiteral("-: the list holds no path; nothing done");
}

// The paths of the list are renamed as the same paths given as arguments are.
void TestCliPathsFrom::listIsRead()
{
#ifdef Q_OS_WIN
    QSKIP("names that are not UTF-8 are Linux's; the list is read the same way there");
#else
    QFETCH(QByteArray, list);
    QFETCH(bool, null);
    QFETCH(int, exitCode);
    QFETCH(QList<QByteArray>, names);
    QFETCH(QString, error);
    for (const char* name : {"a.jpg", "b.jpg", "caf\xe9.jpg"})
        MakeFile(name);
    QList<QByteArray> arguments {"rename", "p.tvx", "x", "--yes", "--paths-from", "-"};
    if (null)
        arguments << "--null";

    const TByteRun run = RunCliBytes(m_root, arguments, list);

    QVERIFY2(run.Err.contains(error.toUtf8()), run.Err.constData());
    QCOMPARE(run.ExitCode, exitCode);
    QCOMPARE(Names(), names);
#endif
}

// A list in a file, given with --paths-from=FILE, together with a path on the command line;
// preview gives the names the rename then gives.
void TestCliPathsFrom::listFromAFile()
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        MakeFile(name);
    QFile list(m_dir->filePath(QStringLiteral("list")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(QByteArray("b.jpg\0c.jpg\0", 12));
    list.close();
    const QList<QByteArray> arguments {"p.tvx", "x", "a.jpg", "--paths-from=list", "--null"};

    const TByteRun preview = RunCliBytes(m_root, QList<QByteArray> {"preview"} + arguments);
    QCOMPARE(preview.ExitCode, 0);
    QCOMPARE(preview.Out, QByteArray("a_x.jpg\nb_x.jpg\nc_x.jpg\n"));
    const TByteRun rename = RunCliBytes(m_root, QList<QByteArray> {"rename", "--yes"} + arguments);
    QCOMPARE(rename.ExitCode, 0);
    QCOMPARE(Names(), QList<QByteArray>({"a_x.jpg", "b_x.jpg", "c_x.jpg"}));

    const TByteRun withoutList = RunCliBytes(m_root, {"rename", "p.tvx", "x", "--yes", "--null", "a_x.jpg"});
    QCOMPARE(withoutList.ExitCode, 2);
    QVERIFY(withoutList.Err.contains("--null goes with --paths-from"));
}

void TestCliPathsFrom::questionIsAskedOnTheTerminal_data()
{
    AddAnswerRows();
}

// With the list on standard input, the question is read from the terminal, not from the list:
// the answer typed there decides; without a terminal nothing is renamed.
void TestCliPathsFrom::questionIsAskedOnTheTerminal()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, exitCode);
    if (const QString reason = NoTerminalReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    MakeFile("a.jpg");
    // A list whose second line would read as "y" if the question took standard input.
    const TByteRun noTerminal = RunCliBytes(m_root, {"rename", "p.tvx", "x", "--paths-from", "-"}, "a.jpg\ny\n");
    QCOMPARE(noTerminal.ExitCode, 2);
    QVERIFY(noTerminal.Err.contains("no terminal to confirm on"));

    const QString command = QStringLiteral("cd '%1' && printf 'a.jpg\\n' | '%2' rename p.tvx x --paths-from -")
                                .arg(m_dir->path(), QStringLiteral(TARVOLIN_CLI_PATH));
    QCOMPARE(RunOnTerminal(command, answer), exitCode);
    QCOMPARE(Names(), QList<QByteArray>({exitCode == 0 ? "a_x.jpg" : "a.jpg"}));
}

// 100,000 paths, more than a command line holds, on standard input: every one renamed once.
void TestCliPathsFrom::hundredThousandPaths()
{
#ifdef Q_OS_WIN
    QSKIP("100,000 files take many minutes under wine; the list is read by the same code as on Linux");
#endif
    constexpr int Count = 100000;
    QByteArray list;
    for (int i = 0; i < Count; ++i) {
        const QByteArray name = "f" + QByteArray::number(i);
        MakeFile(name);
        list += name + '\0';
    }

    const TByteRun run = RunCliBytes(m_root, {"rename", "p.tvx", "x", "--yes", "--paths-from", "-", "--null"}, list);

    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out.count('\n'), Count);
    const QList<QByteArray> names = Names();
    QCOMPARE(names.size(), Count);
    QVERIFY(std::all_of(names.begin(), names.end(), [](const QByteArray& name) { return name.endsWith("_x"); }));
}

// A line longer than any path is refused as soon as it is that long, said by its start; the
// paths around it are renamed.
void TestCliPathsFrom::overlongLineIsRefusedBriefly()
{
    for (const char* name : {"a.jpg", "b.jpg"})
        MakeFile(name);
    const QByteArray list = "a.jpg\n" + QByteArray(40000, 'x') + "\nb.jpg\n";

    const TByteRun run = RunCliBytes(m_root, {"rename", "p.tvx", "x", "--yes", "--paths-from", "-"}, list);

    QCOMPARE(run.Err,
             "tarvolin-cli: -: line 2: longer than 32768 bytes, more than a path holds (it begins \""
                 + QByteArray(40, 'x') + "\"); not renamed\n");
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(Names(), QList<QByteArray>({"a_x.jpg", "b_x.jpg"}));
}

void TestCliPathsFrom::largeListsTakeLittleMemory_data()
{
    QTest::addColumn<QString>("command"); // a shell command; $CLI is the tool
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error"); // a part of standard error

    QTest::newRow("a line of 200 MB") << QStringLiteral(
        "{ head -c 200000000 /dev/zero | tr '\\0' x; echo; echo a.jpg; } | "
        "\"$CLI\" rename p.tvx x --yes --paths-from -")
                                      << 1 << QStringLiteral("-: line 1: longer than 32768 bytes");
    QTest::newRow("zeros read as lines") << QStringLiteral("\"$CLI\" rename p.tvx x --yes --paths-from /dev/zero") << 2
                                         << QStringLiteral("/dev/zero: larger than 1024 MiB; nothing done");
    QTest::newRow("zeros read as empty paths")
        << QStringLiteral("\"$CLI\" rename p.tvx x --yes --paths-from /dev/zero --null") << 2
        << QStringLiteral("/dev/zero: larger than 1024 MiB; nothing done");
    QTest::newRow("50 million lines of yes")
        << QStringLiteral("yes | head -c 100000000 | \"$CLI\" rename p.tvx x --yes --paths-from -") << 2
        << QStringLiteral("-: more than 10000000 paths; nothing done");
    // Read whole, then refused as a list cut short: what the reading alone takes.
    QTest::newRow("2 million short paths")
        << QStringLiteral("{ seq -f /tmp/f%07g.jpg 2000000 | tr '\\n' '\\0'; printf cut; } | "
                          "\"$CLI\" rename p.tvx x --yes --paths-from - --null")
        << 2 << QStringLiteral("-: the list ends inside a path");
}

// Lists far larger than any folder tree gives are read within 300 MB of address space: a path
// costs its own bytes, and what cannot be a path is passed over as it comes.
void TestCliPathsFrom::largeListsTakeLittleMemory()
{
#if defined(Q_OS_WIN)
    QSKIP("the bound on a process's address space is set by the shell's ulimit");
#elif defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves terabytes of address space for itself");
#else
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    MakeFile("a.jpg");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CLI"), QStringLiteral(TARVOLIN_CLI_PATH));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_dir->path());
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -v 300000 && ") + command});
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(error), qPrintable(err.left(1000)));
    QVERIFY2(err.size() < 1000, qPrintable(err.left(1000)));
    QCOMPARE(process.exitCode(), exitCode);
#endif
}

// An item whose path is longer than the system takes in one call: the dry run and the real run
// agree that it is renamed, and it is.
void TestCliPathsFrom::itemBeyondThePathLimit()
{
#ifdef Q_OS_WIN
    QSKIP("the folder-relative calls are Linux's");
#else
    const QByteArray deep = DeepTree::Make(m_root);
    QVERIFY(!deep.isEmpty());
    const QByteArray item = deep + "/item.txt";
    const QByteArray expected = item + '\t' + deep + "/item_x.txt\n";

    const TByteRun dry = RunCliBytes(m_root, {"rename", "p.tvx", "x", "--dry-run", item});
    const TByteRun real = RunCliBytes(m_root, {"rename", "p.tvx", "x", "--yes", item});

    QCOMPARE(dry.ExitCode, 0);
    QCOMPARE(dry.Out, expected);
    QVERIFY2(real.ExitCode == 0, real.Err.constData());
    QCOMPARE(real.Out, expected);
    QVERIFY(DeepTree::HasFile(m_root, deep, "item_x.txt") && !DeepTree::HasFile(m_root, deep, "item.txt"));
    DeepTree::Remove(m_root, deep);
#endif
}

QTEST_GUILESS_MAIN(TestCliPathsFrom)
#include "tst_clipathsfrom.moc"
