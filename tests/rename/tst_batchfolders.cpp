#include "../support/DeepTree.h"
#include "BatchRename.h"
#include "DropRename.h"
#include "DropUndo.h"
#include "FolderMoves.h"
#include "Journal.h"
#include "JournalUndo.h"
#include "SafeRename.h"
#include "SpeedDevices.h"
#include "SystemPath.h"
#include "UnitData.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// A batch large enough that its folder's names are read once, and a batch in a folder beyond
// the system's path limit: the plan, the dry run and the real run agree, and the run never
// replaces anything.
class TestBatchFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void largeBatchKeepsEveryGuarantee();
    void batchBeyondThePathLimit();
    void folderWithItsOwnItems_data();
    void folderWithItsOwnItems();

private:
    // The pattern: the item's own name, then "_x".
    void MakeStore();
    QByteArray Native(const QByteArray& name) const { return m_root + '/' + name; }
    QString Path(const QByteArray& name) const { return SystemPath::FromNative(Native(name)); }
    void MakeFile(const QByteArray& name, const QByteArray& content);
    QByteArray Content(const QByteArray& name) const;
    // Every file and folder below the root but the journal's, as paths relative to it, sorted.
    QStringList Tree() const;

    std::unique_ptr<TDataBase> m_database;
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_root;
};

void TestBatchFolders::init()
{
    m_database = std::make_unique<TDataBase>(QStringLiteral("batch-folders-test"));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = QFile::encodeName(m_dir->path());
    QSqlQuery query(m_database->Connection());
    QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'x')")));
    QVERIFY(query.exec(QStringLiteral(
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 1, NULL, 0), (1, 2, 2, '_x', 0)")));
}

void TestBatchFolders::cleanup()
{
    SetBeforeMoveForTesting({});
    m_database.reset();
    m_dir.reset();
}

// By the path's bytes: QFile would write a name that is not UTF-8 otherwise.
void TestBatchFolders::MakeFile(const QByteArray& name, const QByteArray& content)
{
    std::FILE* file = std::fopen(Native(name).constData(), "wbx");
    QVERIFY(file);
    std::fwrite(content.constData(), 1, size_t(content.size()), file);
    std::fclose(file);
}

QByteArray TestBatchFolders::Content(const QByteArray& name) const
{
    std::FILE* file = std::fopen(Native(name).constData(), "rb");
    if (!file)
        return "(missing)";
    char buffer[256];
    const size_t read = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    return QByteArray(buffer, qsizetype(read));
}

// Forty items in one folder, four of them named in Latin-1 bytes. An outside file and a link
// whose target is gone hold two planned names; another program takes a third name between the
// plan and its move. Each of these items takes a number, nothing is replaced, and the names that
// are not UTF-8 keep their bytes.
void TestBatchFolders::largeBatchKeepsEveryGuarantee()
{
#ifdef Q_OS_WIN
    QSKIP("the folder's names are read on Linux");
#else
    QStringList sources;
    for (int i = 1; i <= 36; ++i) {
        const QByteArray name = "item " + QByteArray::number(i) + ".jpg";
        MakeFile(name, name);
        sources << Path(name);
    }
    for (int i = 1; i <= 4; ++i) {
        const QByteArray name = "caf\xe9 " + QByteArray::number(i) + ".jpg";
        MakeFile(name, name);
        sources << Path(name);
    }
    MakeFile("item 3_x.jpg", "outside");
    QVERIFY(symlink("gone", Native("item 5_x.jpg").constData()) == 0);

    const int readBefore = FolderMoves::FolderNamesReadForTesting();
    const TBatchPlan plan = PlanBatch(1, sources);
    // The same plan whether the folder's names were read at once or asked one by one.
    if (SpeedDevices::isOn(SpeedDevices::Device::FolderNames))
        QVERIFY(FolderMoves::FolderNamesReadForTesting() > readBefore);
    QCOMPARE(plan.Items[2].Target, Path("item 3_x (1).jpg"));
    QCOMPARE(plan.Items[4].Target, Path("item 5_x (1).jpg"));
    QCOMPARE(plan.Items[6].Target, Path("item 7_x.jpg"));
    QCOMPARE(plan.Items[36].Target, Path("caf\xe9 1_x.jpg"));
    QCOMPARE(SystemPath::ToNative(plan.Items[36].Target), Native("caf\xe9 1_x.jpg"));

    const TBatchResult dry = RunBatch(plan, TRenameMode::DryRun);
    for (size_t i = 0; i < plan.Items.size(); ++i)
        QCOMPARE(dry.Items[i].Target, plan.Items[i].Target);

    SetBeforeMoveForTesting([&](const QString& target) {
        if (target == Path("item 7_x.jpg"))
            MakeFile("item 7_x.jpg", "racing");
    });
    const TBatchResult result = RunBatch(plan);

    for (const TBatchOutcome& item : result.Items)
        QVERIFY2(item.Moved, qPrintable(item.Source + u' ' + item.Reason));
    QCOMPARE(result.Items[6].Target, Path("item 7_x (1).jpg"));
    QCOMPARE(Content("item 3_x.jpg"), QByteArray("outside"));
    QCOMPARE(Content("item 3_x (1).jpg"), QByteArray("item 3.jpg"));
    QCOMPARE(QFileInfo(Path("item 5_x.jpg")).symLinkTarget().isEmpty(), false);
    QCOMPARE(Content("item 5_x (1).jpg"), QByteArray("item 5.jpg"));
    QCOMPARE(Content("item 7_x.jpg"), QByteArray("racing"));
    QCOMPARE(Content("item 7_x (1).jpg"), QByteArray("item 7.jpg"));
    QCOMPARE(Content("caf\xe9 4_x.jpg"), QByteArray("caf\xe9 4.jpg"));
    // Forty items, the outside file, the link and the racing file: nothing was lost. Counted by
    // the system's own names: QDir drops names that are not UTF-8.
    const std::filesystem::directory_iterator entries(m_root.toStdString());
    QCOMPARE(std::distance(std::filesystem::begin(entries), std::filesystem::end(entries)), 43);
#endif
}

// Items in a folder whose path is longer than the system takes in one call are planned, shown
// by the dry run and renamed under the same names, one of them numbered.
void TestBatchFolders::batchBeyondThePathLimit()
{
#ifdef Q_OS_WIN
    QSKIP("the folder-relative calls are Linux's");
#else
    const QByteArray deep = DeepTree::Make(m_root);
    QVERIFY(!deep.isEmpty());
    const QString item = SystemPath::FromNative(deep + "/item.txt");
    const QString other = SystemPath::FromNative(deep + "/item_x.txt");
    {
        const FolderMoves::TPlace place(deep + "/other.txt");
        close(openat(place.Folder(), place.Name(), O_WRONLY | O_CREAT | O_EXCL, 0600));
        const FolderMoves::TPlace taken(deep + "/item_x.txt");
        close(openat(taken.Folder(), taken.Name(), O_WRONLY | O_CREAT | O_EXCL, 0600));
    }
    const QString second = SystemPath::FromNative(deep + "/other.txt");

    const TBatchPlan plan = PlanBatch(1, {item, second});
    QCOMPARE(plan.Items[0].Target, SystemPath::FromNative(deep + "/item_x (1).txt"));
    const TBatchResult dry = RunBatch(plan, TRenameMode::DryRun);
    const TBatchResult result = RunBatch(plan);

    for (size_t i = 0; i < 2; ++i) {
        QVERIFY2(result.Items[i].Moved, qPrintable(result.Items[i].Reason));
        QCOMPARE(result.Items[i].Target, dry.Items[i].Target);
    }
    QVERIFY(SafeRename::IsExistingFile(other));
    QVERIFY(SafeRename::IsExistingFile(result.Items[0].Target));
    QVERIFY(SafeRename::IsExistingFile(SystemPath::FromNative(deep + "/other_x.txt")));
    QVERIFY(!SafeRename::HoldsName(item));
    DeepTree::Remove(m_root, deep);
#endif
}

QStringList TestBatchFolders::Tree() const
{
    QStringList tree;
    QDirIterator entries(m_dir->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = QDir(m_dir->path()).relativeFilePath(entries.next());
        if (!path.startsWith(u"journal"))
            tree << path;
    }
    tree.sort();
    return tree;
}

void TestBatchFolders::folderWithItsOwnItems_data()
{
    QTest::addColumn<bool>("journalUndo");
    QTest::newRow("undone from the journal") << true;
    QTest::newRow("undone and redone as a step") << false;
}

// A folder and items inside it, given folder first, in one batch: every item is renamed (the
// items inside before their folder, while their paths hold), and undo brings back every name
// (each folder before the items inside it, whose recorded paths then hold again).
void TestBatchFolders::folderWithItsOwnItems()
{
    QFETCH(bool, journalUndo);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("A/sub")));
    MakeFile("A/x.txt", "x");
    MakeFile("A/sub/y.txt", "y");
    const QStringList before {"A", "A/sub", "A/sub/y.txt", "A/x.txt"};
    const QStringList after {"A_x", "A_x/sub_x", "A_x/sub_x/y_x.txt", "A_x/x_x.txt"};
    QCOMPARE(Tree(), before);

    const TBatchPlan plan = PlanBatch(1, {Path("A"), Path("A/x.txt"), Path("A/sub"), Path("A/sub/y.txt")});
    const TJournal journal(m_dir->filePath(QStringLiteral("journal")));
    TJournalWriter writer(&journal, TJournalKind::Rename, 0, {}, plan.PatternName);
    const std::optional<TBatchResult> result = RunJournaledBatch(plan, writer);
    QVERIFY(result);
    QCOMPARE(result->Items.size(), size_t(4));
    for (const TBatchOutcome& outcome : result->Items)
        QVERIFY2(outcome.Moved, qPrintable(outcome.Source + u' ' + outcome.Reason));
    QCOMPARE(Tree(), after);
    QCOMPARE(Content("A_x/sub_x/y_x.txt"), QByteArray("y"));

    if (journalUndo) {
        const TJournalUndoResult undone = UndoJournalBatch(&journal, *journal.Batch(writer.BatchId()));
        QCOMPARE(undone.Moves.Items.size(), size_t(4));
        for (const TBatchOutcome& outcome : undone.Moves.Items)
            QVERIFY2(outcome.Moved, qPrintable(outcome.Source + u' ' + outcome.Reason));
        QCOMPARE(Tree(), before);
        return;
    }
    TDropStep step = BatchDropStep(plan, *result, writer.Identities());
    UndoDropStep(step);
    QCOMPARE(Tree(), before);
    RedoDropStep(step);
    QCOMPARE(Tree(), after);
    UndoDropStep(step);
    QCOMPARE(Tree(), before);
    QCOMPARE(Content("A/sub/y.txt"), QByteArray("y"));
}

QTEST_GUILESS_MAIN(TestBatchFolders)
#include "tst_batchfolders.moc"
