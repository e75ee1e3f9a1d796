// An item whose name or folder is not UTF-8, dropped from the desktop: the URL's
// percent-encoded bytes are the item's real bytes, and the rename keeps them.
#include "ItemList.h"
#include "MessageBox.h"
#include "SystemPath.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QFile>
#include <QMimeData>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Exists(const QByteArray& path)
{
    struct stat status;
    return lstat(path.constData(), &status) == 0;
}

} // namespace

class TestDropBytes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void dropKeepsTheBytes_data();
    void dropKeepsTheBytes();

private:
    void DropUriList(const QByteArray& uriList, const QPoint& over);

    std::unique_ptr<TDataBase> m_db;
    std::unique_ptr<TFormMain> m_form;
};

void TestDropBytes::cleanup()
{
    if (m_form) {
        m_db->Modified = false;
        m_form.reset();
    }
    m_db.reset();
    MessageBoxSeam::Clear();
}

// The URL list as a file manager puts it on the clipboard, so that QUrl parses it.
void TestDropBytes::DropUriList(const QByteArray& uriList, const QPoint& over)
{
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), uriList);
    QWindow* window = m_form->windowHandle();
    QDragEnterEvent enter(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent release(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

void TestDropBytes::dropKeepsTheBytes_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shownFolder");
    QTest::addColumn<QString>("shownName");

    QTest::newRow("Latin-1 file") << QByteArray("plain") << QByteArray("caf\xe9") << QStringLiteral("plain")
                                  << QStringLiteral("caf\uFFFD");
    // Shift_JIS "写真" and "テスト"; the folder's middle two bytes happen to be valid UTF-8.
    QTest::newRow("Shift_JIS file in Shift_JIS folder")
        << QByteArray("\x8e\xca\x90\x5e") << QByteArray("\x83\x65\x83\x58\x83\x67") << QStringLiteral("\uFFFD\u0290^")
        << QStringLiteral("\uFFFD"
                          "e\uFFFD"
                          "X\uFFFD"
                          "g");
    QTest::newRow("Latin-1 folder") << QByteArray("dossier \xe9t\xe9") << QByteArray("photo")
                                    << QStringLiteral("dossier \uFFFDt\uFFFD") << QStringLiteral("photo");
}

void TestDropBytes::dropKeepsTheBytes()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QFETCH(QString, shownFolder);
    QFETCH(QString, shownName);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folderPath = QFile::encodeName(dir.path()) + '/' + folder;
    QCOMPARE(mkdir(folderPath.constData(), 0700), 0);
    const QByteArray item = folderPath + '/' + name + ".jpg";
    const int descriptor = open(item.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(descriptor >= 0);
    close(descriptor);

    // The pattern "keep": the item's own name, "_" and a three-digit counter standing at 1.
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentDataTag()));
    QSqlQuery query(m_db->Connection());
    QVERIFY(query.exec(QStringLiteral("INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'n', 5, '1')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'keep')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES "
                                      "(1, 1, 1, NULL, 0), (1, 2, 2, '_', 0), (1, 3, 5, NULL, 1)")));
    m_db->RefreshTarvolinDB();
    m_form = std::make_unique<TFormMain>();
    m_form->SetCommandLine({QStringLiteral("tarvolin")});
    m_form->SetRecentListPath(dir.filePath(QStringLiteral("none.xbel")));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    TItemList* list = m_form->ControlListPatterns;
    const QPoint over = list->viewport()->mapTo(m_form.get(), list->visualRect(list->model()->index(0, 0)).center());
    // A second answer stands ready for the box of a failed rename, so that a failure shows here.
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    DropUriList("file://" + item.toPercentEncoding("/") + "\r\n", over);

    // The samples follow the item to its new name, bytes and all.
    QCOMPARE(m_db->SourceFileName, SystemPath::FromNative(folderPath + '/' + name + "_001.jpg"));
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    const QString text = MessageBoxSeam::Shown().at(0).Text;
    QVERIFY2(text.contains(QStringLiteral("フォルダ： ") + dir.path() + u'/' + shownFolder + u'\r'), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("ドロップファイル名： ") + shownName + QStringLiteral(".jpg\r")),
             qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("パターン組合結果： ") + shownName + QStringLiteral("_001.jpg")),
             qPrintable(text));
    QVERIFY(Exists(folderPath + '/' + name + "_001.jpg"));
    QVERIFY(!Exists(item));
}

QTEST_MAIN(TestDropBytes)
#include "tst_dropbytes.moc"
