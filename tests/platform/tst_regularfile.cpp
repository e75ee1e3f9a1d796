#include "../support/SystemTexts.h"
#include "RegularFile.h"
#include "SystemPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <sys/stat.h>

class TestRegularFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void read_data();
    void read();

private:
    QTemporaryDir m_dir;
};

// A file of 10 bytes, an empty one, a folder, and on Linux a FIFO nobody writes to and a name
// whose bytes are not UTF-8.
void TestRegularFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QByteArray folder = QFile::encodeName(m_dir.path());
    QList<QByteArray> names {"ten", "empty"};
#ifndef Q_OS_WIN
    names << "caf\xE9";
#endif
    for (const QByteArray& name : names) {
        std::FILE* file = std::fopen(folder + '/' + name, "wb");
        QVERIFY(file);
        if (name != "empty")
            std::fputs("0123456789", file);
        std::fclose(file);
    }
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
#ifndef Q_OS_WIN
    QVERIFY(mkfifo(folder + "/fifo", 0600) == 0);
#endif
}

void TestRegularFile::read_data()
{
    QTest::addColumn<QString>("name"); // in the test folder, or an absolute path
    QTest::addColumn<qint64>("maxSize");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    QTest::newRow("whole file") << "ten" << qint64(10) << QByteArray("0123456789") << QString();
    QTest::newRow("empty file") << "empty" << qint64(0) << QByteArray("") << QString();
    QTest::newRow("one byte over the bound")
        << "ten" << qint64(9) << QByteArray() << QStringLiteral("the file is larger than 9 bytes");
    QTest::newRow("missing") << "none" << qint64(10) << QByteArray() << MissingFileText();
    QTest::newRow("folder") << "folder" << qint64(10) << QByteArray() << QStringLiteral("not a regular file");
#ifndef Q_OS_WIN // Windows names are UTF-16 and it has no FIFOs; its devices are no paths
    QTest::newRow("name that is not UTF-8")
        << SystemPath::FromNative("caf\xE9") << qint64(100) << QByteArray("0123456789") << QString();
    QTest::newRow("FIFO without a writer")
        << "fifo" << qint64(10) << QByteArray() << QStringLiteral("not a regular file");
    QTest::newRow("device") << "/dev/null" << qint64(10) << QByteArray() << QStringLiteral("not a regular file");
#endif
}

void TestRegularFile::read()
{
    QFETCH(QString, name);
    QFETCH(qint64, maxSize);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const QString path
        = name.startsWith(u'/') ? name : SystemPath::FromNative(QFile::encodeName(m_dir.path())) + u'/' + name;
    const RegularFile::TReadResult result = RegularFile::Read(path, maxSize);
    QCOMPARE(result.Error, error);
    QCOMPARE(result.Bytes, bytes);
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
