/*
 * Runs the file, shortcut and registry code against a real Windows system and compares what is
 * left on disk or in the registry afterwards. A new temporary folder is made before each test, and
 * the helpers fill it with small files and shell shortcuts whose times are set by hand. Moves are
 * checked from both ends: what the call reports, and what then exists under the old and new names.
 * The shortcut test must start COM before it makes shortcuts, and the settings test works in the
 * current user's registry instead of the folder.
 */
#include "ExeVersion.h"
#include "ItemDates.h"
#include "QtOwnSettings.h"
#include "RecentDocuments.h"
#include "RegularFile.h"
#include "SafeRename.h"
#include "SystemPath.h"
#include "windows/WindowsApi.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <objbase.h>
#include <shlobj.h>

// The Windows branches of the file layers, in a real temporary folder.
class TestWindowsLayers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void moveNeverReplaces_data();
    void moveNeverReplaces();
    void moveOfMissingItemGivesReason();
    void existence();
    void widePathForms_data();
    void widePathForms();
    void itemsDeeperThanMaxPath();
    void regularFileRead();
    void itemDatesSeeChange();
    void versionIsTheProjectVersion();
    void recentProjectsFromShellShortcuts();
    void qtOwnSettingsAsTheyWere();

private:
    bool MakeShortcut(const QString& shortcutPath, const QString& target, const QDateTime& time);
    QString Write(const QString& name, const QByteArray& content);
    // Replaced before each test; dropping the old object deletes its folder with the contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWindowsLayers::qtOwnSettingsAsTheyWere()
{
    // What Qt's file dialog writes, through the QSettings it uses.
    const auto writeAsTheDialogDoes = [] {
        // The object ends with the lambda, which writes its values out before the code under test
        // looks at the key again.
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.beginGroup(QStringLiteral("FileDialog"));
        settings.setValue(QStringLiteral("lastVisited"), QStringLiteral("file:///C:/after"));
        settings.setValue(QStringLiteral("history"), QStringList {QStringLiteral("file:///C:/after")});
    };
    // Opened one level above QtProject, so that the test can ask whether the group itself exists
    // and can remove it whole. The first case needs it to be absent.
    QSettings software(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat);
    software.remove(QStringLiteral("QtProject"));
    software.sync();

    // No key before: none after.
    QtOwnSettings::KeepUnchangedDuring(writeAsTheDialogDoes);
    // The group was written through another QSettings object, so this one is synchronised before
    // its list of groups is read.
    software.sync();
    QVERIFY(!software.childGroups().contains(QStringLiteral("QtProject")));

    // Values before, among them another program's: the same values after.
    {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.setValue(QStringLiteral("FileDialog/lastVisited"), QStringLiteral("file:///C:/before"));
        settings.setValue(QStringLiteral("OtherProgram/value"), 7);
    }
    QtOwnSettings::KeepUnchangedDuring(writeAsTheDialogDoes);
    {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        QCOMPARE(settings.value(QStringLiteral("FileDialog/lastVisited")).toString(),
                 QStringLiteral("file:///C:/before"));
        QVERIFY(!settings.contains(QStringLiteral("FileDialog/history")));
        QCOMPARE(settings.value(QStringLiteral("OtherProgram/value")).toInt(), 7);
    }
    software.remove(QStringLiteral("QtProject"));
}

// Creates or overwrites a file in the test's folder and returns its path, or an empty string when
// opening or writing fails, which a caller can check with isEmpty. The file is closed on return,
// so the content is on disk by then.
QString TestWindowsLayers::Write(const QString& name, const QByteArray& content)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

// Qt Test calls this before each row of a table too, so the folder row of a test does not meet the
// files of the file row.
void TestWindowsLayers::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestWindowsLayers::moveNeverReplaces_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("newName");
    QTest::newRow("file") << false << QStringLiteral("写真 1.jpg");
    QTest::newRow("folder") << true << QStringLiteral("フォルダ 1");
}

void TestWindowsLayers::moveNeverReplaces()
{
    QFETCH(bool, folder);
    QFETCH(QString, newName);
    const QString oldPath = m_dir->filePath(QStringLiteral("元"));
    if (folder)
        QVERIFY(QDir().mkdir(oldPath));
    else
        QVERIFY(!Write(QStringLiteral("元"), "old").isEmpty());
    // The name is taken by a file in both rows, so the second row tries to move a folder onto a
    // file.
    const QString taken = Write(newName, "taken");
    QVERIFY(!taken.isEmpty());

    // Both separators reach the system as Windows paths.
    const SafeRename::TMoveResult refused = SafeRename::MoveWithoutReplacing(oldPath, taken);
    // A refusal has to say that the name was taken and give a reason, and the file holding the
    // name must keep its content.
    QVERIFY(!refused.Succeeded);
    QVERIFY(refused.TargetExists);
    QVERIFY(!refused.Reason.isEmpty());
    QFile existing(taken);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("taken"));

    const QString freePath = QDir::toNativeSeparators(m_dir->filePath(newName + QStringLiteral(" (2)")));
    const SafeRename::TMoveResult moved = SafeRename::MoveWithoutReplacing(oldPath, freePath);
    QVERIFY2(moved.Succeeded, qPrintable(moved.Reason));
    QVERIFY(!SafeRename::IsExistingItem(oldPath));
    // The moved item keeps its kind: with folder false, the first check expects false and the
    // second true.
    QCOMPARE(SafeRename::IsExistingFolder(freePath), folder);
    QCOMPARE(SafeRename::IsExistingFile(freePath), !folder);
}

void TestWindowsLayers::moveOfMissingItemGivesReason()
{
    const SafeRename::TMoveResult result = SafeRename::MoveWithoutReplacing(m_dir->filePath(QStringLiteral("ない")),
                                                                            m_dir->filePath(QStringLiteral("x")));
    QVERIFY(!result.Succeeded);
    // A missing source must not be reported as a taken target, though both end without a move.
    QVERIFY(!result.TargetExists);
    QVERIFY(!result.Reason.isEmpty());
}

void TestWindowsLayers::existence()
{
    const QString file = Write(QStringLiteral("ファイル.txt"), "x");
    QVERIFY(QDir().mkdir(m_dir->filePath(QStringLiteral("中"))));
    const QString folder = m_dir->filePath(QStringLiteral("中"));
    const QString missing = m_dir->filePath(QStringLiteral("ない.txt"));
    QVERIFY(SafeRename::IsExistingFile(file) && !SafeRename::IsExistingFolder(file));
    QVERIFY(SafeRename::IsExistingFolder(folder) && !SafeRename::IsExistingFile(folder));
    QVERIFY(SafeRename::IsExistingItem(file) && SafeRename::IsExistingItem(folder));
    QVERIFY(!SafeRename::IsExistingItem(missing) && !SafeRename::IsExistingFile(missing));
    // An empty text means the name may be used. The second name has 300 characters, more than the
    // 255 that NTFS takes for one name.
    QVERIFY(SafeRename::NameLengthRefusal(file).isEmpty());
    QVERIFY(!SafeRename::NameLengthRefusal(m_dir->filePath(QString(300, u'名'))).isEmpty());
}

void TestWindowsLayers::widePathForms_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("wide");
    // These 260 characters alone reach MAX_PATH, so any row holding them counts as long, whatever
    // stands before them.
    const QString deep = QString(260, u'深');
    QTest::newRow("short, either separator") << QStringLiteral("C:/写真/a.jpg") << QStringLiteral("C:\\写真\\a.jpg");
    // A short path gets no prefix, so Windows still resolves the dots itself and they can be
    // passed on untouched.
    QTest::newRow("short keeps its dots") << QStringLiteral("C:\\x\\..\\a.") << QStringLiteral("C:\\x\\..\\a.");
    QTest::newRow("long on a drive") << QStringLiteral("C:/") + deep << QStringLiteral("\\\\?\\C:\\") + deep;
    QTest::newRow("long, cleaned") << QStringLiteral("C:/x/../") + deep + QStringLiteral("/./a")
                                   << QStringLiteral("\\\\?\\C:\\") + deep + QStringLiteral("\\a");
    QTest::newRow("long, name's end trimmed as Windows trims it") << QStringLiteral("C:/") + deep
            + QStringLiteral("./会議. .") << QStringLiteral("\\\\?\\C:\\") + deep + QStringLiteral("\\会議");
    // On a share the two leading slashes are replaced by \\?\UNC\, not kept after the prefix.
    QTest::newRow("long on a share") << QStringLiteral("//server/share/") + deep
                                     << QStringLiteral("\\\\?\\UNC\\server\\share\\") + deep;
    // A path that has the prefix must not get a second one.
    QTest::newRow("long, already extended")
        << QStringLiteral("\\\\?\\C:\\") + deep << QStringLiteral("\\\\?\\C:\\") + deep;
    // The prefix is valid only before a full path, so a relative one just has its separators
    // turned.
    QTest::newRow("long and relative") << QStringLiteral("x/") + deep << QStringLiteral("x\\") + deep;
}

void TestWindowsLayers::widePathForms()
{
    QFETCH(QString, path);
    QFETCH(QString, wide);
    // Only text is compared; none of these paths has to exist.
    QCOMPARE(QString::fromStdWString(WindowsApi::WidePath(path)), wide);
}

void TestWindowsLayers::itemsDeeperThanMaxPath()
{
    // Folders nested until the item's path is well beyond MAX_PATH.
    QString folder = m_dir->path();
    // A pass adds 50 characters: the slash, nine characters and 40 times x. From a temporary path
    // of 50 characters, five passes reach 300. A single name has 49, so only the whole path is too
    // long, not a part of it.
    while (folder.size() < 300)
        folder += QStringLiteral("/深いフォルダの名前") + QString(40, u'x');
    QVERIFY(QDir().mkpath(folder));
    const QString oldPath = folder + QStringLiteral("/写真.jpg");
    QFile file(oldPath);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("picture") == 7);
    // Closing writes out the buffer and lets go of the file, which Windows would otherwise refuse
    // to rename while Qt holds it open.
    file.close();

    QVERIFY(SafeRename::IsExistingFile(oldPath));
    const QString newPath = folder + QStringLiteral("/20240712_写真.jpg");
    const SafeRename::TMoveResult moved = SafeRename::MoveWithoutReplacing(oldPath, newPath);
    QVERIFY2(moved.Succeeded, qPrintable(moved.Reason));
    QVERIFY(!SafeRename::IsExistingItem(oldPath));
    QCOMPARE(RegularFile::Read(newPath, 100).Bytes, QByteArray("picture"));

    // A name ending in a period comes out as Windows makes it near the root: without it.
    const SafeRename::TMoveResult dotted = SafeRename::MoveWithoutReplacing(newPath, folder + QStringLiteral("/会議."));
    QVERIFY2(dotted.Succeeded, qPrintable(dotted.Reason));
    // The list has exactly one entry, so this also proves that neither earlier name is left
    // behind.
    QVERIFY(QDir(folder).entryList(QDir::Files) == QStringList {QStringLiteral("会議")});
}

void TestWindowsLayers::regularFileRead()
{
    const QString file = Write(QStringLiteral("プロジェクト.tvx"), "content");
    const RegularFile::TReadResult read = RegularFile::Read(file, 100);
    QCOMPARE(read.Bytes, QByteArray("content"));
    QVERIFY(read.Error.isEmpty());
    // The second argument is a limit in bytes. The file has 7, so 100 lets it through and 3 gives
    // an error. A folder and a missing file have to give an error as well.
    QVERIFY(!RegularFile::Read(file, 3).Error.isEmpty());
    QVERIFY(!RegularFile::Read(m_dir->path(), 100).Error.isEmpty());
    QVERIFY(!RegularFile::Read(m_dir->filePath(QStringLiteral("ない")), 100).Error.isEmpty());
}

void TestWindowsLayers::itemDatesSeeChange()
{
    const QString file = Write(QStringLiteral("日付.jpg"), "not a picture");
    QFile handle(file);
    QVERIFY(handle.open(QIODevice::ReadWrite));
    const QDateTime modified(QDate(2024, 3, 5), QTime(6, 7, 8));
    // Qt sets a file's time only through an open file, hence the handle.
    QVERIFY(handle.setFileTime(modified, QFileDevice::FileModificationTime));
    handle.close();

    TItemDates dates(SystemPath::FromNative(SystemPath::ToNative(file)));
    QCOMPARE(dates.Modified(), modified);
    // The content is no picture and holds no date of its own, so the date taken falls back to the
    // modification time.
    QCOMPARE(dates.Taken(), modified);
    QVERIFY(dates.IsCurrent());
    // Appending changes both the size and the modification time, so the check below does not tell
    // which of them IsCurrent looks at.
    QVERIFY(handle.open(QIODevice::Append));
    handle.write("more");
    handle.close();
    QVERIFY(!dates.IsCurrent());
    QVERIFY(!TItemDates(m_dir->filePath(QStringLiteral("ない"))).Modified().isValid());
}

void TestWindowsLayers::versionIsTheProjectVersion()
{
    // A test program carries no version resource: the compiled-in version answers.
    const TExeVersion version = GetExeVersion();
    // Three parts are joined with periods, so the macro must be a string literal of the same form,
    // such as 1.2.3. A fourth part would fail the comparison.
    QCOMPARE(QStringLiteral("%1.%2.%3").arg(version.Major).arg(version.Minor).arg(version.Release),
             QStringLiteral(TARVOLIN_PROJECT_VERSION));
}

// A shortcut as the shell makes one for a recent document, touched at the given time.
bool TestWindowsLayers::MakeShortcut(const QString& shortcutPath, const QString& target, const QDateTime& time)
{
    // COM must already be started on the calling thread. If creation fails there is nothing to
    // release yet, so the function can return at once.
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* file = nullptr;
    // The chain stops at the first failure. When SetPath or QueryInterface fails, file is still
    // null, which is why it is tested before its release.
    bool saved = SUCCEEDED(link->SetPath(QDir::toNativeSeparators(target).toStdWString().c_str()))
        && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))
        && SUCCEEDED(file->Save(QDir::toNativeSeparators(shortcutPath).toStdWString().c_str(), TRUE));
    if (file)
        file->Release();
    link->Release();
    QFile written(shortcutPath);
    // The time is set after saving, since saving stamps the file with the current time. A failed
    // save is tested first, because opening for reading and writing would create an empty file in
    // its place.
    return saved && written.open(QIODevice::ReadWrite) && written.setFileTime(time, QFileDevice::FileModificationTime);
}

void TestWindowsLayers::recentProjectsFromShellShortcuts()
{
    QVERIFY(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const QString recent = m_dir->filePath(QStringLiteral("Recent"));
    QVERIFY(QDir().mkdir(recent));
    const QDateTime start(QDate(2026, 1, 1), QTime(12, 0));
    // Plain names: wine keeps a shortcut's name and target in the ANSI code page, where Japanese
    // names are lost. The shell names a recent document's shortcut after the document.
    const QString older = Write(QStringLiteral("old.tvx"), "old");
    // The capital extension checks that a project is recognised whatever the case of its ending.
    const QString newer = Write(QStringLiteral("new.TVX"), "new");
    QVERIFY(MakeShortcut(recent + QStringLiteral("/old.tvx.lnk"), older, start));
    QVERIFY(MakeShortcut(recent + QStringLiteral("/new.TVX.lnk"), newer, start.addSecs(60)));
    // Named like a project's shortcut, but pointing elsewhere; and a picture's shortcut.
    QVERIFY(MakeShortcut(recent + QStringLiteral("/fake.tvx.lnk"), m_dir->filePath(QStringLiteral("a.txt")),
                         start.addSecs(120)));
    // The two shortcuts that must be left out have the latest times, and their targets are not
    // created.
    QVERIFY(MakeShortcut(recent + QStringLiteral("/photo.jpg.lnk"), m_dir->filePath(QStringLiteral("photo.jpg")),
                         start.addSecs(180)));
    // COM is closed before the calls below, so they cannot lean on the start made by this test.
    CoUninitialize();

    bool ok = false;
    // Newest first, by the times given to the shortcuts: new.TVX is 60 seconds later than old.tvx.
    QCOMPARE(RecentDocuments::ProjectFiles(recent, 10, &ok), QStringList({newer, older}));
    QVERIFY(ok);
    // With a limit of 1 the newer project must still come back, although two later shortcuts
    // exist. The limit therefore counts accepted projects, not shortcuts looked at.
    QCOMPARE(RecentDocuments::ProjectFiles(recent, 1, &ok), QStringList({newer}));
    // A folder that is missing gives an empty list as well, and ok is what tells it from a folder
    // without projects.
    QVERIFY(RecentDocuments::ProjectFiles(m_dir->filePath(QStringLiteral("ない")), 10, &ok).isEmpty());
    QVERIFY(!ok);
}

QTEST_GUILESS_MAIN(TestWindowsLayers)
#include "tst_windowslayers.moc"
