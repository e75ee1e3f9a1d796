// The freedesktop recently-used list as Tarvolin writes it: its own bookmark added or renewed,
// every other program's text kept byte for byte, a list it cannot read left alone.
#include "RecentDocuments.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime Now = QDateTime(QDate(2026, 12, 16), QTime(1, 2, 3, 450), Qt::UTC);

// What GTK programs write: another program's bookmark (with a name that is not ASCII) and,
// for the project, a file manager's entry next to the one Tarvolin wrote before.
const QByteArray OtherBookmark
    = "  <bookmark href=\"file:///home/u/%E5%86%99%E7%9C%9F.jpg\" added=\"2026-01-01T00:00:00Z\" "
      "modified=\"2026-01-02T00:00:00Z\" visited=\"2026-01-02T00:00:00Z\">\n"
      "    <title>写真 😀</title>\n"
      "    <info>\n"
      "      <metadata owner=\"http://freedesktop.org\">\n"
      "        <mime:mime-type type=\"image/jpeg\"/>\n"
      "        <bookmark:applications>\n"
      "          <bookmark:application name=\"Eye of GNOME\" exec=\"&apos;eog %u&apos;\" "
      "modified=\"2026-01-02T00:00:00Z\" count=\"3\"/>\n"
      "        </bookmark:applications>\n"
      "      </metadata>\n"
      "    </info>\n"
      "  </bookmark>\n";
const QByteArray Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<xbel version=\"1.0\"\n"
                        "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
                        "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
                        ">\n";
const QByteArray ManagerEntry = "<bookmark:application name=\"Files\" exec=\"&apos;nautilus %u&apos;\" "
                                "modified=\"2026-01-03T00:00:00Z\" count=\"1\"/>";

QByteArray ProjectBookmark(const QByteArray& href, const QByteArray& ownEntry)
{
    return "  <bookmark href=\"" + href
        + "\" added=\"2026-01-01T00:00:00Z\" modified=\"2026-01-03T00:00:00Z\" visited=\"2026-01-03T00:00:00Z\">\n"
          "    <info>\n"
          "      <metadata owner=\"http://freedesktop.org\">\n"
          "        <mime:mime-type type=\"application/x-tarvolin-project\"/>\n"
          "        <bookmark:applications>\n"
          "          "
        + ManagerEntry + "\n" + ownEntry
        + "        </bookmark:applications>\n"
          "      </metadata>\n"
          "    </info>\n"
          "  </bookmark>\n";
}

} // namespace

class TestRecentList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        QSKIP("on Windows the system's file dialog keeps the recent documents");
#endif
    }
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // A missing list (and its folder) is made, and reads back as the projects' list.
    void newListHoldsTheProject()
    {
        const QString list = m_dir->filePath(QStringLiteral("share/recently-used.xbel"));
        const QString project = m_dir->filePath(QStringLiteral("プロジェクト #1.tvx"));
        QCOMPARE(RecentDocuments::AddProjectFile(list, project, Now), QString());
        bool ok = false;
        QCOMPARE(RecentDocuments::ProjectFiles(list, 10, &ok), QStringList {project});
        QVERIFY(ok);
        const QByteArray text = Read(list);
        QVERIFY(text.contains("<bookmark:application name=\"Tarvolin\" exec=\"&apos;tarvolin %u&apos;\" "
                              "modified=\"2026-12-16T01:02:03.450Z\" count=\"1\"/>"));
        QVERIFY(text.contains("<mime:mime-type type=\"application/x-tarvolin-project\"/>"));
    }

    void otherEntriesKeptByteForByte_data()
    {
        QTest::addColumn<QByteArray>("projectBookmark");
        QTest::addColumn<QByteArray>("expectedOwnEntry");
        const QByteArray renewed = "          <bookmark:application name=\"Tarvolin\" exec=\"&apos;tarvolin %u&apos;\" "
                                   "modified=\"2026-12-16T01:02:03.450Z\" count=\"%1\"/>\n";
        QTest::newRow("a new bookmark at the end") << QByteArray() << QByteArray(renewed).replace("%1", "1");
        QTest::newRow("the own entry renewed, its count raised")
            << ProjectBookmark("file://%1",
                               "          <bookmark:application name=\"Tarvolin\" exec=\"&apos;tarvolin %u&apos;\" "
                               "modified=\"2026-01-01T00:00:00Z\" count=\"4\"/>\n")
            << QByteArray(renewed).replace("%1", "5");
        QTest::newRow("the own entry added beside the file manager's")
            << ProjectBookmark("file://%1", "") << QByteArray(renewed).replace("%1", "1");
    }

    void otherEntriesKeptByteForByte()
    {
        QFETCH(QByteArray, projectBookmark);
        QFETCH(QByteArray, expectedOwnEntry);
        const QString project = m_dir->filePath(QStringLiteral("p.tvx"));
        projectBookmark.replace("%1", QFile::encodeName(project));
        const QString list = m_dir->filePath(QStringLiteral("recently-used.xbel"));
        Write(list, Head + OtherBookmark + projectBookmark + OtherBookmark + "</xbel>\n");

        QCOMPARE(RecentDocuments::AddProjectFile(list, project, Now), QString());
        const QByteArray text = Read(list);
        // Everything before the project's bookmark and after it is as it was; a new one comes last.
        QVERIFY(text.startsWith(Head + OtherBookmark));
        if (projectBookmark.isEmpty())
            QVERIFY(text.contains(OtherBookmark + OtherBookmark + "  <bookmark href=\"file://"
                                  + QFile::encodeName(project)));
        else
            QVERIFY(text.endsWith(OtherBookmark + "</xbel>\n"));
        QCOMPARE(text.count(OtherBookmark), 2);
        QVERIFY2(text.contains(expectedOwnEntry), text.constData());
        QCOMPARE(text.count("name=\"Tarvolin\""), 1);
        if (!projectBookmark.isEmpty()) {
            // The project's bookmark keeps when it was added and the file manager's entry.
            QVERIFY(text.contains("added=\"2026-01-01T00:00:00Z\" modified=\"2026-12-16T01:02:03.450Z\" "
                                  "visited=\"2026-12-16T01:02:03.450Z\">"));
            QVERIFY(text.contains("          " + ManagerEntry + "\n"));
        }
        bool ok = false;
        QCOMPARE(RecentDocuments::ProjectFiles(list, 10, &ok), QStringList {project});
        QVERIFY(ok);
    }

    void listWithoutNamespacesStaysReadable()
    {
        const QString list = m_dir->filePath(QStringLiteral("recently-used.xbel"));
        const QByteArray bare
            = "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n<bookmark href=\"file:///x.txt\"/>\n</xbel>\n";
        Write(list, bare);
        const QString project = m_dir->filePath(QStringLiteral("p.tvx"));
        QCOMPARE(RecentDocuments::AddProjectFile(list, project, Now), QString());
        QVERIFY(Read(list).startsWith(
            "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n<bookmark href=\"file:///x.txt\"/>\n"));
        bool ok = false;
        QCOMPARE(RecentDocuments::ProjectFiles(list, 10, &ok), QStringList {project});
        QVERIFY(ok);
    }

    void damagedListUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cut short") << Head + OtherBookmark.left(120);
        QTest::newRow("not xbel") << QByteArray("<?xml version=\"1.0\"?>\n<html></html>\n");
        QTest::newRow("not UTF-8") << Head + "<bookmark href=\"file:///caf\xe9\"/>\n</xbel>\n";
        QTest::newRow("empty") << QByteArray();
    }

    void damagedListUntouched()
    {
        QFETCH(QByteArray, content);
        const QString list = m_dir->filePath(QStringLiteral("recently-used.xbel"));
        Write(list, content);
        const QDateTime before = QFileInfo(list).lastModified();
        QVERIFY(!RecentDocuments::AddProjectFile(list, m_dir->filePath(QStringLiteral("p.tvx")), Now).isEmpty());
        QCOMPARE(Read(list), content);
        QCOMPARE(QFileInfo(list).lastModified(), before);
    }

private:
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestRecentList)
#include "tst_recentlist.moc"
