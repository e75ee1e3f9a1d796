#include "../support/SystemTexts.h"
#include "RegularFile.h"
#include "SystemPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

class TestRegularFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void read_data();
    void read();
    void replace_data();
    void replace();
    void killedSaveLeavesNothing();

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

#ifndef Q_OS_WIN
namespace {

// Someone else, and a group of a team; neither needs to exist in the user database.
constexpr uid_t Other = 65534;
constexpr gid_t OtherGroup = 65534;
constexpr gid_t TeamGroup = 4242;

// Runs work in a child process, as Other with its own group and, when given, the team's;
// true when work returned true there.
template<typename Work> bool InChild(bool asOther, bool inTeam, const Work& work)
{
    const pid_t child = fork();
    if (child == 0) {
        if (asOther) {
            const gid_t groups[] = {OtherGroup, TeamGroup};
            if (setgroups(inTeam ? 2 : 1, groups) != 0 || setgid(OtherGroup) != 0 || setuid(Other) != 0)
                _exit(2);
        }
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QByteArray Content(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QList<QByteArray> Names(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* directory = opendir(folder.constData())) {
        while (const dirent* entry = readdir(directory))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names.append(entry->d_name);
        closedir(directory);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace
#endif

// What the folder holds before the save; the case's name says who saves.
void TestRegularFile::replace_data()
{
#ifdef Q_OS_WIN
    QSKIP("the Windows save is Qt's own");
#endif
    QTest::addColumn<QByteArray>("name"); // saved, in a fresh folder everyone may write
    QTest::addColumn<QByteArray>("existing"); // the file there: "" none, "file", "link", "dangling link"
    QTest::addColumn<int>("owner"); // of the existing file: 0 the tester, else Other
    QTest::addColumn<int>("group"); // of the existing file: 0 the tester's, else this group
    QTest::addColumn<int>("mode"); // of the existing file
    QTest::addColumn<int>("saver"); // 0 the tester; 1 Other; 2 Other in the team's group
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("modeAfter"); // of the file the path leads to
    QTest::addColumn<int>("groupAfter"); // 0 the saver's own, -1 not looked at, else this group
    QTest::addColumn<bool>("inPlace"); // the file that was there took the bytes itself

#ifndef Q_OS_WIN
    const QByteArray longName = QByteArray(251, 'p') + ".tvx";
    QTest::newRow("new file: 0666 less the umask 027")
        << QByteArray("p.tvx") << QByteArray() << 0 << 0 << 0 << 0 << true << 0640 << 0 << false;
    QTest::newRow("existing file keeps its mode")
        << QByteArray("p.tvx") << QByteArray("file") << 0 << 0 << 0604 << 0 << true << 0604 << 0 << false;
    QTest::newRow("new file named with 255 bytes")
        << longName << QByteArray() << 0 << 0 << 0 << 0 << true << 0640 << 0 << false;
    QTest::newRow("existing file named with 255 bytes")
        << longName << QByteArray("file") << 0 << 0 << 0600 << 0 << true << 0600 << 0 << false;
    QTest::newRow("link: its target saved")
        << QByteArray("p.tvx") << QByteArray("link") << 0 << 0 << 0640 << 0 << true << 0640 << 0 << false;
    QTest::newRow("dangling link: its target made")
        << QByteArray("p.tvx") << QByteArray("dangling link") << 0 << 0 << 0 << 0 << true << 0640 << 0 << false;
    QTest::newRow("read-only file of another user, refused")
        << QByteArray("p.tvx") << QByteArray("file") << 0 << 0 << 0444 << 1 << false << 0444 << -1 << false;
    QTest::newRow("team file keeps the team's group")
        << QByteArray("p.tvx") << QByteArray("file") << 0 << int(TeamGroup) << 0664 << 2 << true << 0664
        << int(TeamGroup) << false;
    QTest::newRow("saver outside the file's group: written in place")
        << QByteArray("p.tvx") << QByteArray("file") << int(Other) << int(TeamGroup) << 0664 << 1 << true << 0664
        << int(TeamGroup) << true;
#endif
}

void TestRegularFile::replace()
{
#ifdef Q_OS_WIN
    QSKIP("the Windows save is Qt's own");
#else
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, existing);
    QFETCH(int, owner);
    QFETCH(int, group);
    QFETCH(int, mode);
    QFETCH(int, saver);
    QFETCH(bool, saved);
    QFETCH(int, modeAfter);
    QFETCH(int, groupAfter);
    QFETCH(bool, inPlace);
    if ((saver != 0 || owner != 0 || group != 0) && geteuid() != 0)
        QSKIP("another user's files need the tests to run as root");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    QCOMPARE(chmod(folder.constData(), 0777), 0);
    const QByteArray path = folder + '/' + name;
    // Where the bytes land: the path, or the target of the link at it.
    const QByteArray landing = existing.endsWith("link") ? folder + "/target.tvx" : path;
    if (existing == "file" || existing == "link") {
        QFile file(QFile::decodeName(landing));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        QCOMPARE(chmod(landing.constData(), mode_t(mode)), 0);
        if (owner != 0 || group != 0)
            QCOMPARE(chown(landing.constData(), owner ? uid_t(owner) : uid_t(-1), group ? gid_t(group) : gid_t(-1)), 0);
    }
    if (existing.endsWith("link"))
        QCOMPARE(symlink("target.tvx", path.constData()), 0);
    struct stat before
    {
    };
    stat(landing.constData(), &before);

    const mode_t mask = umask(027);
    const QString pathText = SystemPath::FromNative(path);
    const bool ok = InChild(saver != 0, saver == 2, [&] { return RegularFile::Replace(pathText, "new").isEmpty(); });
    umask(mask);

    QCOMPARE(ok, saved);
    QCOMPARE(Content(landing), saved ? QByteArray("new") : QByteArray("old"));
    struct stat after
    {
    };
    QCOMPARE(stat(landing.constData(), &after), 0);
    QCOMPARE(after.st_mode & 07777, mode_t(modeAfter));
    if (groupAfter > 0)
        QCOMPARE(after.st_gid, gid_t(groupAfter));
    else if (groupAfter == 0)
        QCOMPARE(after.st_gid, saver ? OtherGroup : getegid());
    if (existing == "file")
        QCOMPARE(after.st_ino == before.st_ino, inPlace || !saved);
    struct stat link
    {
    };
    QCOMPARE(lstat(path.constData(), &link), 0);
    QCOMPARE(S_ISLNK(link.st_mode), existing.endsWith("link"));
    // Nothing but the project (and its link's target) is left in the folder.
    QList<QByteArray> names {name};
    if (existing.endsWith("link"))
        names << "target.tvx";
    std::sort(names.begin(), names.end());
    QCOMPARE(Names(folder), names);
#endif
}

// A save killed while it writes (here by the file size limit) leaves the project as it was and
// nothing beside it.
void TestRegularFile::killedSaveLeavesNothing()
{
#ifdef Q_OS_WIN
    QSKIP("the Windows save is Qt's own");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray path = folder + "/p.tvx";
    QCOMPARE(RegularFile::Replace(QFile::decodeName(path), "old"), QString());
#ifdef O_TMPFILE
    const int probe = open(folder.constData(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0)
        QSKIP("this file system has no unnamed files");
    close(probe);
#else
    QSKIP("this system has no unnamed files");
#endif
    const pid_t child = fork();
    if (child == 0) {
        // The kernel ends the process when a write goes past the limit; no core is written.
        prctl(PR_SET_DUMPABLE, 0);
        signal(SIGXFSZ, SIG_DFL);
        const rlimit limit {64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        RegularFile::Replace(QFile::decodeName(path), QByteArray(1024 * 1024, 'x'));
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGXFSZ);
    QCOMPARE(Content(path), QByteArray("old"));
    QCOMPARE(Names(folder), QList<QByteArray> {"p.tvx"});
#endif
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
