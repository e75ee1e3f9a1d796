// tarvolin-cli composes "撮影日時" and "更新日時" with each PATH's own dates, in preview and
// rename alike.
#include "../support/ItemTimes.h"
#include "../support/MediaFixtures.h"
#include "CliProcess.h"
#include "UnitData.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace MediaFixtures;

namespace {

// Runs the command-line tool on a JPEG, an MP4 and a text file and checks the names it composes
// from their dates. Before the test, init fixes the time zone, saves a project with one date
// pattern and writes the three items. The test then previews and renames those same items,
// expecting the same names from both.
const QDateTime Modification(QDate(2020, 2, 3), QTime(4, 5, 6));

void WriteItem(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QVERIFY(ItemTimes::SetModificationTime(path, Modification));
}

} // namespace

class TestCliItemDates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void previewAndRenameUseEachItemsDates();

private:
    QString m_project;
    QStringList m_items;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The zone is set before anything else because the expected hours depend on it.
void TestCliItemDates::init()
{
    // The tool inherits the zone.
    ItemTimes::UseJapanTime();
    m_dir = std::make_unique<QTemporaryDir>();
    m_project = m_dir->filePath(QStringLiteral("photos.tvx"));
    TDataBase store(QStringLiteral("cliitemdates"));
    QSqlQuery query(store.Connection());
    // The six parts join as date, "_", hour, minute, "_" and modification date, so the JPEG
    // becomes 20210304_0506_20200203.
    for (const char* sql : {"INSERT INTO RenamesTable(rId, Sort, Name) VALUES (1, 1, '撮影日')",
                            "INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES "
                            "(1, 1, 6, '撮影日時', 0), (1, 2, 2, '_', 0), (1, 3, 11, '撮影日時', 0), "
                            "(1, 4, 12, '撮影日時', 0), (1, 5, 2, '_', 0), (1, 6, 6, '更新日時', 0)"}) {
        QVERIFY2(query.exec(QString::fromUtf8(sql)), sql);
    }
    store.SaveToFile(m_project);

    // The picture's Japanese name reaches the tool as it is, on Windows through its wide command line.
    m_items = {m_dir->filePath(QStringLiteral("写真_0001.JPG")), m_dir->filePath(QStringLiteral("clip.mp4")),
               m_dir->filePath(QStringLiteral("notes.txt"))};
    WriteItem(m_items[0], Jpeg("2021:03:04 05:06:07"));
    // 1700000000 Unix seconds is 2023-11-14 22:13:20 UTC, which is 07:13 on the 15th in Japan,
    // hence 20231115_0713.
    WriteItem(m_items[1], Mp4(Seconds1904To1970 + 1700000000));
    // Plain text holds no capture date, so its modification time also fills the first two fields:
    // 20200203_0405.
    WriteItem(m_items[2], QByteArray("notes\n"));
}

void TestCliItemDates::previewAndRenameUseEachItemsDates()
{
    // The preview has to come first, since the rename takes away the paths in m_items.
    const TRun preview = RunCli(QStringList {QStringLiteral("preview"), m_project, QStringLiteral("撮影日")} + m_items);
    QCOMPARE(preview.Err, QString());
    QCOMPARE(preview.Out,
             QStringLiteral("20210304_0506_20200203.JPG\n"
                            "20231115_0713_20200203.mp4\n"
                            "20200203_0405_20200203.txt\n"));
    QCOMPARE(preview.ExitCode, 0);

    const TRun rename = RunCli(QStringList {QStringLiteral("rename"), m_project, QStringLiteral("撮影日")} + m_items
                               + QStringList {QStringLiteral("--yes")});
    QCOMPARE(rename.Err, QString());
    QCOMPARE(rename.ExitCode, 0);
    QDir folder(m_dir->path());
    // Sorted by name rather than argument order, and the project file is listed too because it
    // shares the folder.
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
             (QStringList {QStringLiteral("20200203_0405_20200203.txt"), QStringLiteral("20210304_0506_20200203.JPG"),
                           QStringLiteral("20231115_0713_20200203.mp4"), QStringLiteral("photos.tvx")}));
}

QTEST_GUILESS_MAIN(TestCliItemDates)
#include "tst_cliitemdates.moc"
