#include "UnitData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct TRun
{
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Runs tarvolin-cli with standard input a pipe, so it has no terminal to ask on.
TRun RunCli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(TARVOLIN_CLI_PATH), arguments);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestCliRename : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void twoSavedRunsContinueTheNumbering();
    void dryRunChangesNothing();
    void noTerminalWithoutYesRenamesNothing();
    void failedItemDoesNotStopTheOthers();

private:
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    void MakeFile(const QString& name);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_project;
};

// The project holds the pattern "photo": "photo_" and a counter standing at 7.
void TestCliRename::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_project = Path(QStringLiteral("project.tvx"));
    TDataBase store(QStringLiteral("cli-rename-project"));
    QSqlQuery query(store.Connection());
    QVERIFY(query.exec(QStringLiteral("INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'n', 5, '7')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'other'), (2, 'photo')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES "
                                      "(1, 1, 2, 'other', 0), (2, 1, 2, 'photo_', 0), (2, 2, 3, NULL, 1)")));
    store.SaveToFile(m_project);
}

void TestCliRename::MakeFile(const QString& name)
{
    QFile file(Path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(name.toUtf8());
}

void TestCliRename::twoSavedRunsContinueTheNumbering()
{
    MakeFile(QStringLiteral("a.jpg"));
    MakeFile(QStringLiteral("b\tc.jpg"));

    const TRun first = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("photo"),
                               Path(QStringLiteral("a.jpg")), QStringLiteral("--yes"), QStringLiteral("--save")});
    QCOMPARE(first.ExitCode, 0);
    QCOMPARE(first.Out, Path(QStringLiteral("a.jpg")) + u'\t' + Path(QStringLiteral("photo_7.jpg")) + u'\n');

    // A relative path is taken from the working folder; OLD and NEW are printed whole, escaped.
    QDir::setCurrent(m_dir->path());
    const TRun second = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("photo"),
                                QStringLiteral("b\tc.jpg"), QStringLiteral("--yes"), QStringLiteral("--save")});
    QCOMPARE(second.ExitCode, 0);
    QCOMPARE(second.Out, Path(QStringLiteral("b\\tc.jpg")) + u'\t' + Path(QStringLiteral("photo_8.jpg")) + u'\n');

    QCOMPARE(ReadFile(Path(QStringLiteral("photo_7.jpg"))), QByteArray("a.jpg"));
    QCOMPARE(ReadFile(Path(QStringLiteral("photo_8.jpg"))), QByteArray("b\tc.jpg"));
}

void TestCliRename::dryRunChangesNothing()
{
    MakeFile(QStringLiteral("a.jpg"));
    MakeFile(QStringLiteral("b.jpg"));
    const QByteArray projectBefore = ReadFile(m_project);

    const TRun run
        = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("photo"), Path(QStringLiteral("a.jpg")),
                  Path(QStringLiteral("b.jpg")), QStringLiteral("--dry-run"), QStringLiteral("--save")});

    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out,
             Path(QStringLiteral("a.jpg")) + u'\t' + Path(QStringLiteral("photo_7.jpg")) + u'\n'
                 + Path(QStringLiteral("b.jpg")) + u'\t' + Path(QStringLiteral("photo_8.jpg")) + u'\n');
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
             QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("project.tvx")}));
    QCOMPARE(ReadFile(m_project), projectBefore);
}

void TestCliRename::noTerminalWithoutYesRenamesNothing()
{
    MakeFile(QStringLiteral("a.jpg"));
    const QByteArray projectBefore = ReadFile(m_project);

    const TRun run = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("photo"),
                             Path(QStringLiteral("a.jpg")), QStringLiteral("--save")});

    QCOMPARE(run.ExitCode, 2);
    QVERIFY(run.Out.isEmpty());
    QVERIFY(run.Err.contains(u"--yes"));
    QCOMPARE(ReadFile(Path(QStringLiteral("a.jpg"))), QByteArray("a.jpg"));
    QCOMPARE(ReadFile(m_project), projectBefore);
}

// The vanished item still takes its number, as a failed move does; the next item goes on.
void TestCliRename::failedItemDoesNotStopTheOthers()
{
    MakeFile(QStringLiteral("b.jpg"));

    const TRun run = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("photo"),
                             Path(QStringLiteral("gone.jpg")), Path(QStringLiteral("b.jpg")), QStringLiteral("--yes")});

    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(run.Out, Path(QStringLiteral("b.jpg")) + u'\t' + Path(QStringLiteral("photo_8.jpg")) + u'\n');
    QVERIFY(run.Err.contains(Path(QStringLiteral("gone.jpg"))));
    QCOMPARE(ReadFile(Path(QStringLiteral("photo_8.jpg"))), QByteArray("b.jpg"));
}

QTEST_GUILESS_MAIN(TestCliRename)
#include "tst_clirename.moc"
