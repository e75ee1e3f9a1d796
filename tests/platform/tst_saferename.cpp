#include "SafeRename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSafeRename : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void move_data();
    void move();
    void existence_data();
    void existence();

private:
    static void WriteFile(const QString& path, const QByteArray& content);
    static QByteArray ReadFile(const QString& path);
};

void TestSafeRename::cleanup()
{
    SafeRename::SetFlagRefusedForTesting(false);
}

void TestSafeRename::WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray TestSafeRename::ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every case runs twice: with the no-replace flag, and the way taken where a file system
// refuses the flag.
void TestSafeRename::move_data()
{
    QTest::addColumn<QString>("source"); // "file", "folder", "link" or "none"
    QTest::addColumn<QString>("occupant"); // what stands at the new path first: "", "file", "folder"
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<bool>("targetExists");

    const struct
    {
        const char* name;
        const char* source;
        const char* occupant;
        bool succeeded;
        bool targetExists;
    } cases[] = {
        {"file to free name", "file", "", true, false},
        {"folder to free name", "folder", "", true, false},
        {"link moves itself", "link", "", true, false},
        {"file onto file", "file", "file", false, true},
        {"file onto empty folder", "file", "folder", false, true},
        {"folder onto file", "folder", "file", false, true},
        {"folder onto empty folder", "folder", "folder", false, true},
        {"vanished source", "none", "", false, false},
    };
    for (const bool refused : {false, true}) {
        for (const auto& c : cases) {
            QTest::addRow("%s%s", c.name, refused ? " (flag refused)" : "")
                << QString::fromLatin1(c.source) << QString::fromLatin1(c.occupant) << c.succeeded << c.targetExists;
        }
    }
}

void TestSafeRename::move()
{
    QFETCH(QString, source);
    QFETCH(QString, occupant);
    QFETCH(bool, succeeded);
    QFETCH(bool, targetExists);
    SafeRename::SetFlagRefusedForTesting(QByteArray(QTest::currentDataTag()).endsWith("(flag refused)"));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString oldPath = dir.filePath("old");
    const QString newPath = dir.filePath("new");
    WriteFile(dir.filePath("content.txt"), "content");
    if (source == u"file")
        WriteFile(oldPath, "old");
    else if (source == u"folder")
        QVERIFY(QDir(dir.path()).mkdir("old"));
    else if (source == u"link")
        QVERIFY(QFile::link("content.txt", oldPath));
    if (occupant == u"file")
        WriteFile(newPath, "occupant");
    else if (occupant == u"folder")
        QVERIFY(QDir(dir.path()).mkdir("new"));

    const SafeRename::TMoveResult result = SafeRename::MoveWithoutReplacing(oldPath, newPath);

    QCOMPARE(result.Succeeded, succeeded);
    QCOMPARE(result.TargetExists, targetExists);
    QCOMPARE(result.Reason.isEmpty(), succeeded);
    if (succeeded) {
        QVERIFY(!QFileInfo::exists(oldPath));
        if (source == u"file")
            QCOMPARE(ReadFile(newPath), QByteArray("old"));
        if (source == u"folder")
            QVERIFY(QFileInfo(newPath).isDir());
        if (source == u"link")
            QCOMPARE(QFileInfo(newPath).symLinkTarget(), dir.filePath("content.txt"));
    } else if (source != u"none") {
        QVERIFY(QFileInfo::exists(oldPath));
        if (source == u"file")
            QCOMPARE(ReadFile(oldPath), QByteArray("old"));
    }
    if (occupant == u"file")
        QCOMPARE(ReadFile(newPath), QByteArray("occupant"));
    if (occupant == u"folder")
        QVERIFY(QDir(newPath).isEmpty());
    QCOMPARE(ReadFile(dir.filePath("content.txt")), QByteArray("content"));
}

void TestSafeRename::existence_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("file");
    QTest::addColumn<bool>("folder");

    QTest::newRow("file") << "file" << true << false;
    QTest::newRow("folder") << "folder" << false << true;
    QTest::newRow("link to file") << "link-to-file" << true << false;
    QTest::newRow("link to folder") << "link-to-folder" << false << true;
    QTest::newRow("broken link") << "broken-link" << false << false;
    QTest::newRow("missing") << "missing" << false << false;
}

void TestSafeRename::existence()
{
    QFETCH(QString, name);
    QFETCH(bool, file);
    QFETCH(bool, folder);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WriteFile(dir.filePath("file"), "x");
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QVERIFY(QFile::link("file", dir.filePath("link-to-file")));
    QVERIFY(QFile::link("folder", dir.filePath("link-to-folder")));
    QVERIFY(QFile::link("nowhere", dir.filePath("broken-link")));

    QCOMPARE(SafeRename::IsExistingFile(dir.filePath(name)), file);
    QCOMPARE(SafeRename::IsExistingFolder(dir.filePath(name)), folder);
    QCOMPARE(SafeRename::IsExistingItem(dir.filePath(name)), file || folder);
}

QTEST_GUILESS_MAIN(TestSafeRename)
#include "tst_saferename.moc"
