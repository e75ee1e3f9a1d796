// The command on the example project of steps and extension options, and on a project whose
// steps are damaged.
#include "CliProcess.h"
#include "NameSteps.h"
#include "UnitData.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// A project of patterns whose source-name parts hold the given values, saved at path.
bool SaveProject(const QString& path, const QStringList& statements)
{
    TDataBase store(QStringLiteral("project"));
    QSqlQuery query(store.Connection());
    for (const QString& statement : statements) {
        if (!query.exec(statement))
            return false;
    }
    store.SaveToFile(path);
    return true;
}

} // namespace

class TestCliNameSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listShowsStepsAndExtensionOption();
    void previewOfEveryPattern_data();
    void previewOfEveryPattern();
    void renameMovesToTheComposedName();
    void damagedStepsFailTheirPatternOnly();
    void stepsThatBreakTheNameAreRefused();
    void expressionsOnANameThatIsNotUtf8();

private:
    QTemporaryDir m_dir;
    // docs/examples/name-steps.tvx, copied out of the suite's resources.
    QString m_example;
};

void TestCliNameSteps::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_example = m_dir.filePath(QStringLiteral("name-steps.tvx"));
    QVERIFY(QFile::copy(QStringLiteral(":/name-steps.tvx"), m_example));
}

void TestCliNameSteps::listShowsStepsAndExtensionOption()
{
    const TRun run = RunCli({QStringLiteral("list"), m_example});
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(
        run.Out,
        QStringLiteral("P\t1\t半角\n"
                       "E\t1\t1\t\n"
                       "p\t1\t1\t0\ttarvolin-steps 1\\ncharacters\\thalfwidth-ascii\n"
                       "s\t1\t1\tcharacters\thalfwidth-ascii\n"
                       "P\t2\t日付整形\n"
                       "p\t1\t1\t0\ttarvolin-steps 1\\nreplace\\tregex\\t(\\\\\\\\d{4})(\\\\\\\\d{2})(\\\\\\\\d{2})"
                       "\\t\\\\\\\\1-\\\\\\\\2-\\\\\\\\3\n"
                       "s\t1\t1\treplace\tregex\t(\\\\d{4})(\\\\d{2})(\\\\d{2})\t\\\\1-\\\\2-\\\\3\n"
                       "P\t3\t正規化\n"
                       "p\t1\t1\t0\ttarvolin-steps 1\\nnormalize\\tNFC\n"
                       "s\t1\t1\tnormalize\tNFC\n"
                       "P\t4\tカタカナ\n"
                       "p\t1\t1\t0\ttarvolin-steps 1\\ncharacters\\tfullwidth-katakana\\ncharacters\\thiragana-to-"
                       "katakana\n"
                       "s\t1\t1\tcharacters\tfullwidth-katakana\n"
                       "s\t1\t2\tcharacters\thiragana-to-katakana\n"
                       "P\t5\t置換\n"
                       "p\t1\t1\t0\ttarvolin-steps 1\\nreplace\\tignore-case\\tIMG\\t写真\n"
                       "s\t1\t1\treplace\tignore-case\tIMG\t写真\n"
                       "P\t6\t先頭4文字\n"
                       "p\t1\t1\t0\ttarvolin-steps 1\\ncut\\tkeep\\tstart\\t1\\t4\n"
                       "s\t1\t1\tcut\tkeep\tstart\t1\t4\n"));
}

void TestCliNameSteps::previewOfEveryPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");

    QTest::newRow("半角") << QStringLiteral("半角") << QStringLiteral("ＩＭＧ＿００１２.JPG")
                          << QStringLiteral("IMG_0012.jpg");
    QTest::newRow("日付整形") << QStringLiteral("日付整形") << QStringLiteral("20240712_旅行.JPG")
                              << QStringLiteral("2024-07-12_旅行.JPG");
    QTest::newRow("正規化") << QStringLiteral("正規化") << QString::fromUtf8("\u30AB\u3099\u30A4\u30C8\u3099.txt")
                            << QStringLiteral("ガイド.txt");
    QTest::newRow("カタカナ") << QStringLiteral("カタカナ") << QStringLiteral("ﾃﾞｰﾀとでーた.txt")
                              << QStringLiteral("データトデータ.txt");
    QTest::newRow("置換") << QStringLiteral("置換") << QStringLiteral("img_0012.jpg")
                          << QStringLiteral("写真_0012.jpg");
    QTest::newRow("先頭4文字") << QStringLiteral("先頭4文字")
                               << QString::fromUtf8("👨‍👩‍👧ガ\u30AB\u3099ab.png")
                               << QString::fromUtf8("👨‍👩‍👧ガ\u30AB\u3099a.png");
}

void TestCliNameSteps::previewOfEveryPattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, path);
    QFETCH(QString, name);
    const TRun run = RunCli({QStringLiteral("preview"), m_example, pattern, path});
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, name + u'\n');
}

void TestCliNameSteps::renameMovesToTheComposedName()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("ＩＭＧ＿００１２.JPG")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const TRun run = RunCli(
        {QStringLiteral("rename"), m_example, QStringLiteral("半角"), file.fileName(), QStringLiteral("--yes")});
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("IMG_0012.jpg")});
}

void TestCliNameSteps::damagedStepsFailTheirPatternOnly()
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("damaged.tvx"));
    QVERIFY(SaveProject(project,
                        {QStringLiteral("INSERT INTO RenamesTable(rId, Name) VALUES (1, '壊れた手順'), (2, 'ok')"),
                         QStringLiteral("INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES "
                                        "(1, 1, 1, 'tarvolin-steps 1' || char(10) || 'sparkle' || char(9) || 'x', 0), "
                                        "(2, 1, 1, NULL, 0), (2, 2, 2, '_ok', 0)")}));
    QFile file(dir.filePath(QStringLiteral("a.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString reason = QStringLiteral(
        "tarvolin-cli: pattern 壊れた手順: 元ファイル名の加工手順 'sparkle' はこのバージョンでは使えません\n");

    TRun run = RunCli({QStringLiteral("preview"), project, QStringLiteral("壊れた手順"), file.fileName()});
    QCOMPARE(run.Err, reason);
    QCOMPARE(run.Out, QString());
    QCOMPARE(run.ExitCode, 2);
    run = RunCli(
        {QStringLiteral("rename"), project, QStringLiteral("壊れた手順"), file.fileName(), QStringLiteral("--yes")});
    QCOMPARE(run.Err, reason);
    QCOMPARE(run.ExitCode, 2);
    QVERIFY(file.exists());

    // The rest of the project works, and list names the pattern whose steps it cannot read.
    run = RunCli({QStringLiteral("preview"), project, QStringLiteral("ok"), file.fileName()});
    QCOMPARE(run.Out, QStringLiteral("a_ok.txt\n"));
    QCOMPARE(run.ExitCode, 0);
    run = RunCli({QStringLiteral("list"), project});
    QCOMPARE(run.Err, reason);
    QCOMPARE(run.ExitCode, 0);
}

void TestCliNameSteps::stepsThatBreakTheNameAreRefused()
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("cut.tvx"));
    QVERIFY(SaveProject(project,
                        {QStringLiteral("INSERT INTO RenamesTable(rId, Name) VALUES (1, '空')"),
                         QStringLiteral("INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES "
                                        "(1, 1, 1, 'tarvolin-steps 1' || char(10) || 'cut' || char(9) || "
                                        "'remove' || char(9) || 'start' || char(9) || '99', 0)")}));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("2024")));
    for (const QString name : {QStringLiteral("README"), QStringLiteral("2024／07.txt")}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Emptied: nothing to rename to.
    TRun run = RunCli({QStringLiteral("rename"), project, QStringLiteral("空"), dir.filePath(QStringLiteral("README")),
                       QStringLiteral("--yes")});
    QCOMPARE(run.Err, QStringLiteral("tarvolin-cli: 変更後の名前が空です\n"));
    QCOMPARE(run.ExitCode, 1);
    // A full-width slash made half-width would move the item into the folder 2024.
    run = RunCli({QStringLiteral("rename"), m_example, QStringLiteral("半角"),
                  dir.filePath(QStringLiteral("2024／07.txt")), QStringLiteral("--yes")});
    QCOMPARE(run.Err, QStringLiteral("tarvolin-cli: '2024/07.txt' には名前に使えない文字が含まれています\n"));
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList {QStringLiteral("2024"), QStringLiteral("2024／07.txt"), QStringLiteral("cut.tvx"),
                           QStringLiteral("README")}));
}

// Expressions on a name that is not UTF-8 keep its bytes, and the batch renames every item; an
// expression that matches the empty end of the name works as it does on any other.
void TestCliNameSteps::expressionsOnANameThatIsNotUtf8()
{
#ifdef Q_OS_WIN
    QSKIP("names that are not UTF-8 are Linux's");
#else
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QString project = dir.filePath(QStringLiteral("bytes.tvx"));
    TNameStep digits;
    digits.Find = QStringLiteral("\\d+");
    digits.Replacement = QStringLiteral("#");
    digits.Regex = true;
    TNameStep end = digits;
    end.Find = QStringLiteral("$");
    end.Replacement = QStringLiteral("_e");
    {
        TDataBase store(QStringLiteral("bytes-project"));
        QSqlQuery query(store.Connection());
        QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable(rId, Name) VALUES (1, 'steps')")));
        QVERIFY(query.prepare(
            QStringLiteral("INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES (1, 1, 1, :Data, 0)")));
        query.bindValue(QStringLiteral(":Data"), NameSteps::Write({digits, end}));
        QVERIFY(query.exec());
        store.SaveToFile(project);
    }
    const QList<QByteArray> names {"caf\xe9_0012.jpg", "IMG_0001.jpg"};
    for (const QByteArray& name : names) {
        std::FILE* file = std::fopen((root + '/' + name).constData(), "wbx");
        QVERIFY(file);
        std::fclose(file);
    }

    const TByteRun run
        = RunCliBytes(root, {"rename", QFile::encodeName(project), "steps", names[0], names[1], "--yes"});

    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out,
             root + "/caf\xe9_0012.jpg\t" + root + "/caf\xe9_#_e.jpg\n" + root + "/IMG_0001.jpg\t" + root
                 + "/IMG_#_e.jpg\n");
    RemoveTreeBytes(root);
#endif
}

QTEST_GUILESS_MAIN(TestCliNameSteps)
#include "tst_clinamesteps.moc"
