#include "../support/CaseFoldingFolder.h"
#include "SafeRename.h"
#include "SystemPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef Q_OS_WIN
#include "windows/WindowsApi.h"

#include <windows.h>
#endif

class TestSafeRename : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void move_data();
    void move();
    void moveToOtherSpelling_data();
    void moveToOtherSpelling();
    void existence_data();
    void existence();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void nameLength_data();
    void nameLength();
    void reasonsInUsersLanguage_data();
    void reasonsInUsersLanguage();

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
#ifdef Q_OS_WIN
    if (QByteArray(QTest::currentDataTag()).contains("link"))
        QSKIP("QFile::link makes a shell shortcut on Windows, an ordinary file, not a symbolic link");
#endif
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

Q_DECLARE_METATYPE(TCaseFoldingFolder::TKind)

// On a file system that folds case the item itself holds its name in another case: the move
// gives it that case, a file or a folder, also the way taken where the flag is refused. Another
// item, or another name of the same file (a hard link), still holds its name.
void TestSafeRename::moveToOtherSpelling_data()
{
    QTest::addColumn<TCaseFoldingFolder::TKind>("kind");
    QTest::addColumn<QStringList>("items"); // a name ending in "/" is a folder, "=name" a hard link of the first
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QStringList>("after");

    using TKind = TCaseFoldingFolder::TKind;
    for (const TKind kind : {TKind::Faked, TKind::Vfat}) {
        const char* on = kind == TKind::Faked ? "faked" : "vfat";
        QTest::addRow("%s: file", on) << kind << QStringList {"IMG.JPG"} << "IMG.JPG"
                                      << "IMG.jpg" << true << QStringList {"IMG.jpg"};
        QTest::addRow("%s: folder", on) << kind << QStringList {"DCIM/"} << "DCIM"
                                        << "dcim" << true << QStringList {"dcim"};
        QTest::addRow("%s: another item", on) << kind << QStringList {"a.JPG", "B.jpg"} << "a.JPG"
                                              << "b.JPG" << false << QStringList {"B.jpg", "a.JPG"};
        QTest::addRow("%s: file (flag refused)", on) << kind << QStringList {"IMG.JPG"} << "IMG.JPG"
                                                     << "img.JPG" << true << QStringList {"img.JPG"};
        QTest::addRow("%s: folder (flag refused)", on) << kind << QStringList {"DCIM/"} << "DCIM"
                                                       << "Dcim" << true << QStringList {"Dcim"};
    }
#ifndef Q_OS_WIN
    QTest::newRow("faked: hard link") << TKind::Faked << QStringList {"a", "=b"} << "a"
                                      << "b" << false << QStringList {"a", "b"};
#endif
}

void TestSafeRename::moveToOtherSpelling()
{
    QFETCH(TCaseFoldingFolder::TKind, kind);
    QFETCH(QStringList, items);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, succeeded);
    QFETCH(QStringList, after);
    SafeRename::SetFlagRefusedForTesting(QByteArray(QTest::currentDataTag()).endsWith("(flag refused)"));

    const TCaseFoldingFolder folder(kind);
    if (!folder.Skip().isEmpty())
        QSKIP(qPrintable(folder.Skip()));
    for (const QString& item : items) {
        if (item.endsWith(u'/'))
            QVERIFY(QDir(folder.Path()).mkpath(item + QStringLiteral("inside")));
#ifndef Q_OS_WIN
        else if (item.startsWith(u'='))
            QVERIFY(link(QFile::encodeName(folder.FilePath(items.first())).constData(),
                         QFile::encodeName(folder.FilePath(item.mid(1))).constData())
                    == 0);
#endif
        else
            WriteFile(folder.FilePath(item), item.toUtf8());
    }

    const SafeRename::TMoveResult result = SafeRename::MoveWithoutReplacing(folder.FilePath(from), folder.FilePath(to));

    QCOMPARE(result.Succeeded, succeeded);
    QCOMPARE(result.TargetExists, !succeeded);
    QCOMPARE(folder.Names(), after);
    if (succeeded && items.first().endsWith(u'/'))
        QVERIFY(QFileInfo(folder.FilePath(to + QStringLiteral("/inside"))).isDir());
    else if (succeeded)
        QCOMPARE(ReadFile(folder.FilePath(to)), from.toUtf8());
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
#ifdef Q_OS_WIN
    if (QByteArray(QTest::currentDataTag()).contains("link"))
        QSKIP("QFile::link makes a shell shortcut on Windows, an ordinary file, not a symbolic link");
#endif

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

void TestSafeRename::namesThatAreNotUtf8_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("no-replace flag") << false;
    QTest::newRow("flag refused") << true;
}

// A Shift_JIS folder ("テスト") holding a Latin-1 file and a Latin-1 folder: the system sees the
// very bytes it gave, through the existence checks and both ways of moving.
void TestSafeRename::namesThatAreNotUtf8()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names are UTF-16: there are no names that are not UTF-8 bytes");
#else
    QFETCH(bool, refused);
    SafeRename::SetFlagRefusedForTesting(refused);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path()) + "/\x83\x65\x83\x58\x83\x67";
    QCOMPARE(mkdir(folder.constData(), 0700), 0);
    QCOMPARE(mkdir(folder + "/dossier \xe9t\xe9", 0700), 0);
    const int descriptor = open(folder + "/caf\xe9.jpg", O_CREAT | O_WRONLY, 0600);
    QVERIFY(descriptor >= 0);
    close(descriptor);
    const auto path = [&](const QByteArray& name) { return SystemPath::FromNative(folder + '/' + name); };
    const auto exists = [&](const QByteArray& name) {
        struct stat status;
        return lstat(folder + '/' + name, &status) == 0;
    };

    QVERIFY(SafeRename::IsExistingFolder(SystemPath::FromNative(folder)));
    QVERIFY(SafeRename::IsExistingFile(path("caf\xe9.jpg")));
    QVERIFY(SafeRename::IsExistingFolder(path("dossier \xe9t\xe9")));
    QVERIFY(SafeRename::MoveWithoutReplacing(path("caf\xe9.jpg"), path("caf\xe9_001.jpg")).Succeeded);
    QVERIFY(SafeRename::MoveWithoutReplacing(path("dossier \xe9t\xe9"), path("\x8e\xca\x90\x5e")).Succeeded);
    QVERIFY(exists("caf\xe9_001.jpg") && exists("\x8e\xca\x90\x5e"));
    QVERIFY(!exists("caf\xe9.jpg") && !exists("dossier \xe9t\xe9"));
    // The item's bytes are kept when it refuses to be moved onto a taken name.
    QVERIFY(SafeRename::MoveWithoutReplacing(path("caf\xe9_001.jpg"), path("\x8e\xca\x90\x5e")).TargetExists);
#endif
}

// The temporary folder's file system takes names of 255 bytes, as every common Linux one does;
// on Windows 255 UTF-16 units.
void TestSafeRename::nameLength_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
#ifdef Q_OS_WIN
    QTest::newRow("255 ASCII characters") << QString(255, u'a') << false;
    QTest::newRow("256 ASCII characters") << QString(256, u'a') << true;
    QTest::newRow("255 Japanese characters") << QString(255, QChar(u'あ')) << false;
    QTest::newRow("256 Japanese characters") << QString(256, QChar(u'あ')) << true;
    return;
#endif

    QTest::newRow("255 ASCII bytes") << QString(255, u'a') << false;
    QTest::newRow("256 ASCII bytes") << QString(256, u'a') << true;
    QTest::newRow("85 characters of 3 bytes") << QString(85, QChar(u'あ')) << false;
    QTest::newRow("86 characters of 3 bytes") << QString(86, QChar(u'あ')) << true;
    // Each byte that is not UTF-8 stays one byte; as text it would take three.
    QTest::newRow("255 bytes that are not UTF-8") << SystemPath::FromNative(QByteArray(255, '\xE9')) << false;
}

void TestSafeRename::nameLength()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString refusal = SafeRename::NameLengthRefusal(dir.path() + u'/' + name);
#ifdef Q_OS_WIN
    const QString tooLong = WindowsApi::ErrorText(ERROR_FILENAME_EXCED_RANGE);
#else
    const QString tooLong = QStringLiteral("File name too long");
#endif
    QCOMPARE(refusal, refused ? tooLong : QString());
#ifndef Q_OS_WIN // Windows asks the volume, which knows its limit for a folder not made yet too
    QCOMPARE(SafeRename::NameLengthRefusal(dir.filePath(QStringLiteral("missing/")) + name), QString());
#endif
}

void TestSafeRename::reasonsInUsersLanguage_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    // The C library's Japanese (Debian's libc-l10n); Qt's own words for these stay English.
    QTest::newRow("item gone") << "gone"
                               << "そのようなファイルやディレクトリはありません";
    QTest::newRow("name taken") << "taken"
                                << "ファイルが存在します";
    QTest::newRow("name too long") << "long"
                                   << "ファイル名が長すぎます";
}

// The system's reason comes in the user's language when the system has it.
void TestSafeRename::reasonsInUsersLanguage()
{
#ifdef Q_OS_WIN
    QSKIP("Windows gives its own messages in the user's language itself");
#else
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.txt"));
    const QString target = dir.filePath(QStringLiteral("b.txt"));
    if (failure != u"gone")
        WriteFile(source, "a");
    if (failure == u"taken")
        WriteFile(target, "b");
    // A user who reads Japanese, in a locale whose messages the system translates.
    const QByteArray language = qgetenv("LANGUAGE");
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    qputenv("LANGUAGE", "ja");
    QVERIFY(std::setlocale(LC_ALL, "C.UTF-8"));
    const QString given = failure == u"long" ? SafeRename::NameLengthRefusal(dir.filePath(QString(300, u'x')))
                                             : SafeRename::MoveWithoutReplacing(source, target).Reason;
    std::setlocale(LC_ALL, locale.c_str());
    if (language.isNull())
        qunsetenv("LANGUAGE");
    else
        qputenv("LANGUAGE", language);
    QCOMPARE(given, reason);
#endif
}

QTEST_GUILESS_MAIN(TestSafeRename)
#include "tst_saferename.moc"
