// exiv2 and libzip are modules tarvolin-cli loads when a picture's date or a project file zlib
// alone cannot read is first needed: a start maps neither, and a module that cannot be loaded is
// reported in words while nothing is renamed.
#include "../support/MediaFixtures.h"
#include "CliProcess.h"
#include "UnitData.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class TestCliModules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startMapsNoModuleLibrary();
    void damagedModuleIsReported_data();
    void damagedModuleIsReported();
};

void TestCliModules::startMapsNoModuleLibrary()
{
    // The dynamic loader lists what the program maps before main and stops there.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARVOLIN_CLI_PATH), {QStringLiteral("--version")});
    QVERIFY(process.waitForFinished(60000));
    const QString mapped = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(mapped.contains(QLatin1String("libQt6Core")), qPrintable(mapped));
    for (const char* library : {"libexiv2", "libexpat", "libzip", "libcrypto", "libbz2"})
        QVERIFY2(!mapped.contains(QLatin1String(library)), qPrintable(mapped));
}

void TestCliModules::damagedModuleIsReported_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("command");
    // Bytes after the project's end: libzip reads it, the reader on zlib leaves it to libzip.
    QTest::addColumn<QByteArray>("projectTail");
    QTest::addColumn<bool>("needed");
    QTest::newRow("Exif reader, at the first picture")
        << QStringLiteral("libtarvolin_exif.so") << QStringLiteral("rename") << QByteArray() << true;
    QTest::newRow("project files, at the project")
        << QStringLiteral("libtarvolin_archive.so") << QStringLiteral("rename") << QByteArray("\r\n") << true;
    QTest::newRow("project files, listing")
        << QStringLiteral("libtarvolin_archive.so") << QStringLiteral("list") << QByteArray("\r\n") << true;
    QTest::newRow("project files, a project as the program writes it")
        << QStringLiteral("libtarvolin_archive.so") << QStringLiteral("rename") << QByteArray() << false;
}

// A copy of the program whose module folder holds a file that is no library: the folder beside
// the program is searched first and decides.
void TestCliModules::damagedModuleIsReported()
{
    QFETCH(QString, module);
    QFETCH(QString, command);
    QFETCH(QByteArray, projectTail);
    QFETCH(bool, needed);
    QTemporaryDir dir;
    const QString modules = QStringLiteral(TARVOLIN_MODULE_SUBFOLDER "/");
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")) && QDir(dir.path()).mkpath(modules));
    const QString program = dir.filePath(QStringLiteral("bin/tarvolin-cli"));
    QVERIFY(QFile::copy(QStringLiteral(TARVOLIN_CLI_PATH), program));
    QFile damaged(dir.filePath(modules + module));
    QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write("not a library\n") > 0);
    damaged.close();

    const QString project = dir.filePath(QStringLiteral("photos.tvx"));
    {
        TDataBase store(QStringLiteral("climodules"));
        QSqlQuery query(store.Connection());
        QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable(rId, Sort, Name) VALUES (1, 1, 'taken')")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES "
                                          "(1, 1, 6, '撮影日時', 0)")));
        store.SaveToFile(project);
    }
    QFile projectFile(project);
    QVERIFY(projectFile.open(QIODevice::Append) && projectFile.write(projectTail) == projectTail.size());
    projectFile.close();
    const QString picture = dir.filePath(QStringLiteral("picture.jpg"));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(MediaFixtures::Jpeg("2021:03:04 05:06:07")) > 0);
    file.close();

    QProcess process;
    const QStringList arguments = command == u"list"
        ? QStringList {command, project}
        : QStringList {command, project, QStringLiteral("taken"), picture, QStringLiteral("--yes")};
    process.start(program, arguments);
    QVERIFY(process.waitForFinished(60000));
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    if (!needed) {
        QVERIFY2(process.exitCode() == 0, qPrintable(error));
        return;
    }
    QVERIFY2(process.exitCode() != 0, qPrintable(error));
    QVERIFY2(error.contains(module) && error.contains(QLatin1String("cannot be loaded")), qPrintable(error));
    QVERIFY(QFile::exists(picture));
}

QTEST_GUILESS_MAIN(TestCliModules)
#include "tst_climodules.moc"
