#include "../support/SystemTexts.h"
#include "CliProcess.h"
#include "UnitData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

class TestCliListPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listPrintsEveryRecordEscaped();
    void preview_data();
    void preview();
    void failures_data();
    void failures();
    void previewAgreesWithDryRun();
    void schemaWarningGoesToStandardErrorAndGoesOn();
    void helpAndVersion();

private:
    QString m_project;
    QTemporaryDir m_dir;
};

void TestCliListPreview::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_project = m_dir.filePath(QStringLiteral("cli.tvx"));
#ifndef Q_OS_WIN // Windows has no FIFOs
    QVERIFY(mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("fifo.tvx"))).constData(), 0600) == 0);
#endif
    TDataBase store(QStringLiteral("cli"));
    QSqlQuery query(store.Connection());
    for (const char* sql : {
             "INSERT INTO VariablesTable(vId, Sort, Name, Type, Data) VALUES (1, 1, '日付', 3, '2024/07/12 9:05:00')",
             "INSERT INTO RenamesTable(rId, Sort, Name) VALUES "
             "(1, 2, 'a' || char(9) || 'b\\c' || char(10) || 'd'), (2, 1, '写真'), (3, 3, '写真'), (4, 4, 'bad')",
             "INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES "
             "(2, 3, 6, NULL, 0), (2, 1, 1, NULL, 0), (2, 2, 2, '_', 0), "
             "(1, 1, 2, 'x' || char(9) || 'y', 0), (1, 2, 6, NULL, 1), (3, 1, 2, 'dup', 0), (4, 1, 3, 'x', 0)",
         })
        QVERIFY(query.exec(QString::fromUtf8(sql)));
    store.SaveToFile(m_project);
}

void TestCliListPreview::listPrintsEveryRecordEscaped()
{
    const TRun run = RunCli({QStringLiteral("list"), m_project});
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out,
             QStringLiteral("P\t2\t写真\n"
                            "p\t1\t1\t0\t\n"
                            "p\t2\t2\t0\t_\n"
                            "p\t3\t6\t0\t\n"
                            "P\t1\ta\\tb\\\\c\\nd\n"
                            "p\t1\t2\t0\tx\\ty\n"
                            "p\t2\t6\t1\t\n"
                            "P\t3\t写真\n"
                            "p\t1\t2\t0\tdup\n"
                            "P\t4\tbad\n"
                            "p\t1\t3\t0\tx\n"
                            "V\t1\t3\t日付\t2024/07/12 9:05:00\n"));
}

void TestCliListPreview::preview_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the project file
    QTest::addColumn<QString>("out");

    QTest::newRow("first pattern of the name, run time from --at")
        << QStringList {QStringLiteral("--at"),  QStringLiteral("2024/01/02 3:04:05"),
                        QStringLiteral("写真"),  QStringLiteral("/tmp/IMG 1.jpg"),
                        QStringLiteral("noext"), QStringLiteral("ta b.txt")}
        << QStringLiteral("IMG 1_20240102.jpg\nnoext_20240102\nta b_20240102.txt\n");
    QTest::newRow("paths made clean: trailing slash, last component \".\"")
        << QStringList {QStringLiteral("写真"), QStringLiteral("/tmp/some dir/"), QStringLiteral("x/y.d/."),
                        QStringLiteral("--at=2024-01-02T00:00:00")}
        << QStringLiteral("some dir_20240102\ny_20240102.d\n");
    QTest::newRow("third pattern by number")
        << QStringList {QStringLiteral("#3"), QStringLiteral("--"), QStringLiteral("--a.b")}
        << QStringLiteral("dup.b\n");
}

void TestCliListPreview::preview()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    const TRun run = RunCli(QStringList {QStringLiteral("preview"), m_project} + arguments);
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.Out, out);
    QCOMPARE(run.ExitCode, 0);
}

void TestCliListPreview::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err"); // a text standard error must hold

    const QString project = m_dir.filePath(QStringLiteral("cli.tvx"));
    const QString missing = m_dir.filePath(QStringLiteral("missing.tvx"));
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.tvx"));
    const QString failed = QStringLiteral("ファイルを正しく扱えませんでした。\ntarvolin-cli: ");
    // The store's one message, then the reason on the next line.
    QTest::newRow("list of a missing file") << QStringList {QStringLiteral("list"), missing} << 2
                                            << failed + missing + QStringLiteral(": ") + MissingFileText() + u'\n';
    QTest::newRow("preview of a folder") << QStringList {QStringLiteral("preview"), m_dir.path(), QStringLiteral("#1"),
                                                         QStringLiteral("a")}
                                         << 2 << failed + m_dir.path() + QStringLiteral(": not a regular file\n");
#ifndef Q_OS_WIN
    QTest::newRow("list of a FIFO nobody writes to")
        << QStringList {QStringLiteral("list"), fifo} << 2 << failed + fifo + QStringLiteral(": not a regular file\n");
    QTest::newRow("rename from a FIFO") << QStringList {QStringLiteral("rename"), fifo, QStringLiteral("#1"),
                                                        QStringLiteral("a"), QStringLiteral("--yes")}
                                        << 2 << failed + fifo + QStringLiteral(": not a regular file\n");
#endif
    QTest::newRow("unknown pattern") << QStringList {QStringLiteral("preview"), project, QStringLiteral("nope"),
                                                     QStringLiteral("a")}
                                     << 2 << QStringLiteral("no pattern nope");
    QTest::newRow("pattern number beyond the list")
        << QStringList {QStringLiteral("preview"), project, QStringLiteral("#5"), QStringLiteral("a")} << 2
        << QStringLiteral("no pattern #5");
    // Both as rename says them.
    QTest::newRow("composition error") << QStringList {QStringLiteral("preview"), project, QStringLiteral("bad"),
                                                       QStringLiteral("a")}
                                       << 2 << QStringLiteral("tarvolin-cli: 'x' は");
    QTest::newRow("a name no path may hold: a tab from the pattern's text, with its linked variable")
        << QStringList {QStringLiteral("preview"), project, QStringLiteral("#2"), QStringLiteral("f.png")} << 2
        << QStringLiteral("tarvolin-cli: 'x\ty20240712.png' には名前に使えない文字が含まれています\n");
    QTest::newRow("no path") << QStringList {QStringLiteral("preview"), project, QStringLiteral("#1")} << 2
                             << QStringLiteral("usage:");
    QTest::newRow("unreadable --at") << QStringList {QStringLiteral("preview"),  QStringLiteral("--at"),
                                                     QStringLiteral("tomorrow"), project,
                                                     QStringLiteral("#1"),       QStringLiteral("a")}
                                     << 2 << QStringLiteral("--at: ");
    QTest::newRow("unknown option") << QStringList {QStringLiteral("list"), QStringLiteral("--all"), project} << 2
                                    << QStringLiteral("unknown option --all");
    QTest::newRow("unknown command") << QStringList {QStringLiteral("show")} << 2
                                     << QStringLiteral("unknown command show");
}

void TestCliListPreview::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    const TRun run = RunCli(arguments);
    QCOMPARE(run.ExitCode, exitCode);
    QCOMPARE(run.Out, QString());
    QVERIFY2(run.Err.contains(err), qPrintable(run.Err));
}

// Both take a relative PATH from the working folder and clean it before composing.
void TestCliListPreview::previewAgreesWithDryRun()
{
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("some dir.d"))));
    QVERIFY(QDir::setCurrent(m_dir.path()));
    for (const QString& path : {QStringLiteral("some dir.d/"), QStringLiteral("./x/../some dir.d//")}) {
        const QStringList arguments {m_project, QStringLiteral("写真"), path,
                                     QStringLiteral("--at=2024-01-02T00:00:00")};
        const TRun preview = RunCli(QStringList {QStringLiteral("preview")} + arguments);
        const TRun dryRun = RunCli(QStringList {QStringLiteral("rename"), QStringLiteral("--dry-run")} + arguments);
        QCOMPARE(preview.Out, QStringLiteral("some dir_20240102.d\n"));
        QCOMPARE(dryRun.Out,
                 Printed(m_dir.filePath(QStringLiteral("some dir.d"))) + u'\t'
                     + Printed(m_dir.filePath(QStringLiteral("some dir_20240102.d"))) + u'\n');
    }
    QDir::setCurrent(QDir::rootPath());
}

void TestCliListPreview::schemaWarningGoesToStandardErrorAndGoesOn()
{
    // A newer program's file: the header claims schema 2.
    const QString newer = m_dir.filePath(QStringLiteral("newer.tvx"));
    {
        TDataBase store(QStringLiteral("newer"));
        QSqlQuery query(store.Connection());
        QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable(Name) VALUES ('only')")));
        store.SaveToFile(newer);
    }
    QProcess zip;
    zip.setWorkingDirectory(m_dir.path());
    zip.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile\n"
                        "src = zipfile.ZipFile(sys.argv[1]); out = zipfile.ZipFile(sys.argv[2], 'w')\n"
                        "for i in src.infolist():\n"
                        "    data = b'Schema Version=2\\r\\n' if i.filename == 'Information.dat' else src.read(i)\n"
                        "    out.writestr(i.filename, data)\n"
                        "out.close()\n"),
         newer, QStringLiteral("newer2.tvx")});
    if (!zip.waitForFinished() || zip.exitCode() != 0)
        QSKIP("python3 is not available to rewrite the header");

    const TRun run = RunCli({QStringLiteral("list"), m_dir.filePath(QStringLiteral("newer2.tvx"))});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, QStringLiteral("P\t1\tonly\n"));
    QCOMPARE(run.Err,
             QStringLiteral("newer2.tvx は、新しいバージョンで作成されたファイルです。\r\n"
                            "新しい機能の情報が失われる可能性があります。\r\n"
                            "実行中のバージョン 1.0.0\r\n"
                            "作成したバージョン \n"));
}

void TestCliListPreview::helpAndVersion()
{
    for (const QStringList& arguments :
         {QStringList {QStringLiteral("--help")}, QStringList {QStringLiteral("preview"), QStringLiteral("--help")}}) {
        const TRun run = RunCli(arguments);
        QCOMPARE(run.ExitCode, 0);
        QVERIFY2(run.Out.startsWith(QStringLiteral("usage: tarvolin-cli list PROJECT.tvx\n")), qPrintable(run.Out));
    }
    for (const QStringList& arguments : {QStringList {QStringLiteral("--version")},
                                         QStringList {QStringLiteral("list"), QStringLiteral("--version")}}) {
        const TRun run = RunCli(arguments);
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(run.Out, QStringLiteral("tarvolin-cli 1.0.0\n"));
    }
}

QTEST_GUILESS_MAIN(TestCliListPreview)
#include "tst_clilistpreview.moc"
