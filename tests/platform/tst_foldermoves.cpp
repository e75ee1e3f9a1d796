#include "../support/DeepTree.h"
#include "FolderMoves.h"
#include "ItemIdentity.h"
#include "SafeRename.h"
#include "SystemPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#ifndef Q_OS_WIN
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Moves and queries relative to an open folder: what they reach, and that answers read from a
// folder's names agree with the system's.
class TestFolderMoves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemBeyondThePathLimit();
    void repeatedSlashesBeyondThePathLimit();
    void namesReadOnceAgreeWithTheSystem_data();
    void namesReadOnceAgreeWithTheSystem();
    void fewItemsAreAskedOneByOne();
    void folderRenamedWhileKeptOpen();
};

// A file whose whole path is longer than the system's limit is renamed in its folder, never
// over another item, and the queries the rename makes answer for it.
void TestFolderMoves::itemBeyondThePathLimit()
{
#ifdef Q_OS_WIN
    QSKIP("the folder-relative calls are Linux's");
#else
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray deep = DeepTree::Make(root);
    QVERIFY(!deep.isEmpty());
    QVERIFY(deep.size() > PATH_MAX);
    const QString item = SystemPath::FromNative(deep + "/item.txt");
    const QString moved = SystemPath::FromNative(deep + "/moved.txt");
    const QString taken = SystemPath::FromNative(deep + "/taken.txt");

    QVERIFY(SafeRename::IsExistingFile(item));
    QVERIFY(SafeRename::HoldsName(item));
    QVERIFY(!SafeRename::HoldsName(moved));
    QVERIFY(ItemIdentity::Read(item).has_value());
    QCOMPARE(SafeRename::NameLengthRefusal(moved), QString());
    QVERIFY(!SafeRename::NameLengthRefusal(SystemPath::FromNative(deep + '/' + QByteArray(300, 'x'))).isEmpty());

    QVERIFY(SafeRename::MoveWithoutReplacing(item, moved).Succeeded);
    QVERIFY(!SafeRename::HoldsName(item));
    QVERIFY(SafeRename::IsExistingFile(moved));
    // Never over another item, also down there; and the same by the way without the flag.
    QVERIFY(SafeRename::MoveWithoutReplacing(moved, item).Succeeded);
    SafeRename::SetFlagRefusedForTesting(true);
    const SafeRename::TMoveResult byLink = SafeRename::MoveWithoutReplacing(item, moved);
    SafeRename::SetFlagRefusedForTesting(false);
    QVERIFY(byLink.Succeeded);
    QVERIFY(SafeRename::MoveWithoutReplacing(moved, item).Succeeded);
    {
        const FolderMoves::TPlace place(deep + "/taken.txt");
        const int file = openat(place.Folder(), place.Name(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(file >= 0);
        close(file);
    }
    const SafeRename::TMoveResult refused = SafeRename::MoveWithoutReplacing(item, taken);
    QVERIFY(!refused.Succeeded && refused.TargetExists);
    QVERIFY(SafeRename::IsExistingFile(item));

    DeepTree::Remove(root, deep);
#endif
}

// A long path with repeated slashes reaches its item: no piece it is opened in begins with a
// slash, which would make that piece a path from the root.
void TestFolderMoves::repeatedSlashesBeyondThePathLimit()
{
#ifdef Q_OS_WIN
    QSKIP("the folder-relative calls are Linux's");
#else
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray deep = DeepTree::Make(root);
    QVERIFY(!deep.isEmpty());
    // The same folders, two slashes between each, and a run of them across the place where the
    // path is first cut (its last slash within PATH_MAX bytes).
    QByteArray slashes = root;
    for (int level = 0; level < DeepTree::Depth(root, deep); ++level) {
        const bool cutHere
            = slashes.size() <= PATH_MAX - 1 && slashes.size() + 2 + DeepTree::FolderName().size() > PATH_MAX - 1;
        slashes += cutHere ? QByteArray(PATH_MAX + 8 - slashes.size(), '/') : QByteArray("//");
        slashes += DeepTree::FolderName();
    }
    QVERIFY(slashes.size() > PATH_MAX + 8);

    const QString item = SystemPath::FromNative(slashes + "//item.txt");
    QVERIFY(SafeRename::IsExistingFile(item));
    QVERIFY(SafeRename::MoveWithoutReplacing(item, SystemPath::FromNative(slashes + "/moved.txt")).Succeeded);
    QVERIFY(DeepTree::HasFile(root, deep, "moved.txt"));
    QVERIFY(!DeepTree::HasFile(root, deep, "item.txt"));

    DeepTree::Remove(root, deep);
#endif
}

void TestFolderMoves::namesReadOnceAgreeWithTheSystem_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("taken");

    QTest::newRow("a file") << QByteArray("item 7.jpg") << true;
    QTest::newRow("a folder") << QByteArray("folder") << true;
    QTest::newRow("a link whose target is gone") << QByteArray("dangling") << true;
    QTest::newRow("a name no item holds") << QByteArray("item 99.jpg") << false;
    QTest::newRow("Latin-1 bytes") << QByteArray("caf\xe9.jpg") << true;
    QTest::newRow("the same name in UTF-8 is another name") << QByteArray("caf\xc3\xa9.jpg") << false;
    QTest::newRow("another letter case") << QByteArray("ITEM 7.jpg") << false;
}

// With more items in a folder than NamesReadFrom, the folder's names are read once, and every
// answer is the one a stat of the name (links not followed) gives.
void TestFolderMoves::namesReadOnceAgreeWithTheSystem()
{
#ifdef Q_OS_WIN
    QSKIP("the folder's names are read on Linux");
#else
    QFETCH(QByteArray, name);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QStringList items;
    for (int i = 0; i < FolderMoves::TReadFolderNames::NamesReadFrom; ++i) {
        const QByteArray path = root + "/item " + QByteArray::number(i) + ".jpg";
        QFile file(SystemPath::FromNative(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        items << SystemPath::FromNative(path);
    }
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("folder"))));
    QVERIFY(symlink("gone", (root + "/dangling").constData()) == 0);
    close(open((root + "/caf\xe9.jpg").constData(), O_WRONLY | O_CREAT, 0600));
    const QString path = SystemPath::FromNative(root + '/' + name);

    const int readBefore = FolderMoves::FolderNamesReadForTesting();
    bool answered = false;
    {
        const FolderMoves::TReadFolderNames names(items);
        answered = SafeRename::HoldsName(path);
        QCOMPARE(SafeRename::HoldsName(items.constFirst()), true);
    }
    QCOMPARE(FolderMoves::FolderNamesReadForTesting(), readBefore + 1);
    QCOMPARE(answered, taken);
    QCOMPARE(SafeRename::HoldsName(path), taken);
#endif
}

// A folder with few items of the batch is not read: each name is asked for.
void TestFolderMoves::fewItemsAreAskedOneByOne()
{
    QTemporaryDir dir;
    QStringList items;
    for (int i = 1; i < FolderMoves::TReadFolderNames::NamesReadFrom; ++i)
        items << dir.filePath(QStringLiteral("item %1.jpg").arg(i));
    QFile file(items.constFirst());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const int readBefore = FolderMoves::FolderNamesReadForTesting();
    const FolderMoves::TReadFolderNames names(items);
    QVERIFY(SafeRename::HoldsName(items.constFirst()));
    QVERIFY(!SafeRename::HoldsName(items.constLast()));
    QCOMPARE(FolderMoves::FolderNamesReadForTesting(), readBefore);
}

// A folder kept open and then renamed by a move is not reached under its old path any more.
void TestFolderMoves::folderRenamedWhileKeptOpen()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("a"))));
    QFile file(dir.filePath(QStringLiteral("a/f.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const FolderMoves::TKeepFoldersOpen open;
    QVERIFY(SafeRename::IsExistingFile(dir.filePath(QStringLiteral("a/f.txt"))));
    QVERIFY(SafeRename::MoveWithoutReplacing(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")))
                .Succeeded);
    QVERIFY(!SafeRename::IsExistingFile(dir.filePath(QStringLiteral("a/f.txt"))));
    QVERIFY(SafeRename::IsExistingFile(dir.filePath(QStringLiteral("b/f.txt"))));
    QVERIFY(!SafeRename::MoveWithoutReplacing(dir.filePath(QStringLiteral("a/f.txt")),
                                              dir.filePath(QStringLiteral("a/g.txt")))
                 .Succeeded);
}

QTEST_GUILESS_MAIN(TestFolderMoves)
#include "tst_foldermoves.moc"
