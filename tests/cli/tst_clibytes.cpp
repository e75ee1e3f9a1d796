// Names that are not UTF-8 go through the command with their own bytes.
#include "CliProcess.h"
#include "UnitData.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Exists(const QByteArray& path)
{
    struct stat status;
    return lstat(path.constData(), &status) == 0;
}

bool WriteBytes(const QByteArray& path, const QByteArray& bytes)
{
    const int descriptor = open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (descriptor < 0)
        return false;
    const bool written = write(descriptor, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return close(descriptor) == 0 && written;
}

const QByteArray Latin1Name = "caf\xe9";
const QByteArray Latin1Folder = "dossier \xe9t\xe9";
const QByteArray ShiftJisName = "\x83\x65\x83\x58\x83\x67"; // "テスト"
const QByteArray ShiftJisFolder = "\x8e\xca\x90\x5e"; // "写真", its middle two bytes valid UTF-8

} // namespace

class TestCliBytes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void previewAndRename_data();
    void previewAndRename();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_root;
    QByteArray m_project;
};

// The pattern "keep": the item's own name, "_" and a three-digit counter standing at 1.
void TestCliBytes::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = QFile::encodeName(m_dir->path());
    m_project = m_root + "/project.tvx";
    TDataBase store(QStringLiteral("cli-bytes-project"));
    QSqlQuery query(store.Connection());
    QVERIFY(query.exec(QStringLiteral("INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'n', 5, '1')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'keep')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES "
                                      "(1, 1, 1, NULL, 0), (1, 2, 2, '_', 0), (1, 3, 5, NULL, 1)")));
    store.SaveToFile(QFile::decodeName(m_project));
}

void TestCliBytes::cleanup()
{
    RemoveTreeBytes(m_root);
}

void TestCliBytes::previewAndRename_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("Latin-1 file") << QByteArray("plain") << Latin1Name;
    QTest::newRow("Shift_JIS file") << QByteArray("plain") << ShiftJisName;
    QTest::newRow("Latin-1 folder") << Latin1Folder << QByteArray("photo");
    QTest::newRow("Shift_JIS folder") << ShiftJisFolder << QByteArray("photo");
    QTest::newRow("both") << ShiftJisFolder << Latin1Name;
}

// The composed name keeps the item's bytes; the preview prints it and the rename prints the
// real old and new paths. The second rename is given a relative path inside the folder.
void TestCliBytes::previewAndRename()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    const QByteArray folderPath = m_root + '/' + folder;
    QCOMPARE(mkdir(folderPath.constData(), 0700), 0);
    const QByteArray item = folderPath + '/' + name + ".jpg";
    const QByteArray other = folderPath + '/' + name + "2.jpg";
    for (const QByteArray& path : {item, other}) {
        const int descriptor = open(path.constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(descriptor >= 0);
        close(descriptor);
    }

    const TByteRun preview = RunCliBytes(m_root, {"preview", m_project, "keep", item});
    QCOMPARE(preview.Err, QByteArray());
    QCOMPARE(preview.Out, name + "_001.jpg\n");
    QCOMPARE(preview.ExitCode, 0);

    const TByteRun rename = RunCliBytes(m_root, {"rename", m_project, "keep", item, "--yes", "--save"});
    QCOMPARE(rename.Err, QByteArray());
    const QByteArray target = folderPath + '/' + name + "_001.jpg";
    QCOMPARE(rename.Out, item + '\t' + target + '\n');
    QCOMPARE(rename.ExitCode, 0);
    QVERIFY(Exists(target));
    QVERIFY(!Exists(item));

    const TByteRun relative = RunCliBytes(folderPath, {"rename", m_project, "keep", name + "2.jpg", "--yes"});
    QCOMPARE(relative.Err, QByteArray());
    QCOMPARE(relative.Out, other + '\t' + folderPath + '/' + name + "2_002.jpg\n");
    QVERIFY(Exists(folderPath + '/' + name + "2_002.jpg"));

    // The first rename's log, kept under a name of the same bytes, puts the item back.
    const QByteArray log = folderPath + "/log " + name + ".txt";
    QVERIFY(WriteBytes(log, rename.Out));
    const TByteRun undo = RunCliBytes(m_root, {"undo", log, "--yes"});
    QCOMPARE(undo.Err, QByteArray());
    QCOMPARE(undo.ExitCode, 0);
    QVERIFY(Exists(item));
    QVERIFY(!Exists(target));

    // A project of such a name is saved under that name, its counter advanced.
    const QByteArray project = folderPath + '/' + name + ".tvx";
    QVERIFY(QFile::copy(QFile::decodeName(m_project), QStringLiteral("copy.tvx").prepend(m_dir->path() + u'/')));
    QCOMPARE(::rename(QFile::encodeName(m_dir->path() + QStringLiteral("/copy.tvx")).constData(), project.constData()),
             0);
    const TByteRun saved = RunCliBytes(m_root, {"rename", project, "keep", item, "--yes", "--save"});
    QCOMPARE(saved.Err, QByteArray());
    const QByteArray listed = RunCliBytes(m_root, {"list", project}).Out;
    QVERIFY2(listed.contains("\nV\t1\t5\tn\t3\n"), listed.constData());
}

QTEST_GUILESS_MAIN(TestCliBytes)
#include "tst_clibytes.moc"
