// Renaming without a drag: the items the window holds (picked, pasted, from the command line),
// their samples and count, F2 with the drop's confirmation and undo step, the start's forms,
// the recent list, the empty lists' hints and the examples.
#include "BatchConfirmDialog.h"
#include "ClipboardItems.h"
#include "EmptyListHint.h"
#include "FileDialogs.h"
#include "ItemList.h"
#include "MessageBox.h"
#include "RecentDocuments.h"
#include "StartArguments.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>
#include <QUrl>
#include <memory>

namespace {

// A failure is recorded with the SQL as its message, but QVERIFY2 returns just from this helper,
// so the calling function goes on.
void Exec(const QSqlDatabase& database, const char* sql)
{
    QSqlQuery query(database);
    QVERIFY2(query.exec(QString::fromUtf8(sql)), sql);
}

// The caller owns the result. An empty format gives an object that holds no format at all, which
// stands for an empty clipboard.
QMimeData* Mime(const QString& format, const QByteArray& data)
{
    auto* mime = new QMimeData;
    if (!format.isEmpty())
        mime->setData(format, data);
    return mime;
}

} // namespace

class TestWithoutDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each test function and, where there is a _data
    // slot, around each of its rows, so every row starts with a new folder and no window.
    void init();
    void cleanup();

    void clipboardFormats_data();
    void clipboardFormats();
    void startArguments_data();
    void startArguments();
    void heldItemsShowInSamplesAndStatus();
    void dragReplacesHeldItems();
    void handedItemsWaitForOpenBoxes();
    void renameHeldItems_data();
    void renameHeldItems();
    void pasteWithoutItems();
    void commandLine_data();
    void commandLine();
    void openAndSaveFillTheRecentList();
    void emptyListsSayHowToBegin();
    void examplesOpenAsNewProjects();

private:
    // Patterns "first" (text A) and "second" (text B, then the counter at 7); or an empty store.
    void MakeWindow(const QStringList& commandLine = {}, bool withPatterns = true);
    // The paths come back in the order of the names given, unsorted, so a test can tell the order
    // of picking from the order by name.
    QStringList MakeFiles(const QStringList& names) const;
    QString SaveProject(const QString& name) const;
    // Read from the disk at each call, so it shows what a rename really did. The filter leaves out
    // the projects and the recent list kept in the same folder.
    QStringList Names() const { return QDir(m_dir->path()).entryList({"*.jpg"}, QDir::Files, QDir::Name); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Members are destroyed in reverse order, so the window goes before the store and the store
    // before the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDataBase> m_db;
    std::unique_ptr<TFormMain> m_form;
    QString m_recent;
};

void TestWithoutDrag::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Nothing has written this file yet, so the recent list starts empty unless the test fills it.
    m_recent = m_dir->filePath(QStringLiteral("recently-used.xbel"));
    // Queued answers and file names outlive a window. renameHeldItems(), for one, queues an answer
    // for both kinds of box while each row shows one kind; what is left must not answer a box of
    // the next row.
    MessageBoxSeam::Clear();
    BatchConfirmSeam::Clear();
    FileDialogs::ClearNextFileNames();
}

void TestWithoutDrag::cleanup()
{
    // Tests that only parse data make no window. Where there is one, m_db is set too, since
    // MakeWindow() creates the store first.
    if (m_form) {
        // With the flag cleared, the window goes away with no unsaved change pending.
        m_db->Modified = false;
        m_form.reset();
    }
    m_db.reset();
    // The clipboard is shared by the whole run, so items copied by one test would still be there
    // for the next.
    QGuiApplication::clipboard()->clear();
}

void TestWithoutDrag::MakeWindow(const QStringList& commandLine, bool withPatterns)
{
    // The name is that of the test function, the same for all its rows; cleanup() has destroyed
    // the store of the row before by the time it is used again.
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
    // Any message the store reports fails the test. QFAIL returns from the lambda alone, so the
    // call that reported it still runs to its end.
    m_db->InformationHandler = [](const QString& text) { QFAIL(qPrintable(text)); };
    if (withPatterns) {
        const QSqlDatabase db = m_db->Connection();
        // The links between the rows count on new tables numbering from 1: rId 1 is "first", rId 2
        // is "second", and vId 1 is the variable "No".
        Exec(db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('No', 5, '7')");
        Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('first')");
        Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('second')");
        Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'A', 0)");
        Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 1, 2, 'B', 0)");
        Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 2, 4, NULL, 1)");
        // The rows were written by plain SQL, past the store object, so it has to read them in
        // before the window is made. Clearing Modified afterwards makes the filled store count as
        // unchanged.
        m_db->RefreshTarvolinDB();
        m_db->Modified = false;
    }
    m_form = std::make_unique<TFormMain>();
    // The first entry takes the place of the program's name, as in argv; the arguments proper
    // follow it. Command line, recent list and examples folder are all set before the window is
    // shown.
    m_form->SetCommandLine(QStringList {QStringLiteral("tarvolin")} + commandLine);
    m_form->SetRecentListPath(m_recent);
    m_form->SetExamplesFolder(m_dir->filePath(QStringLiteral("examples")));
    m_form->show();
    m_form->activateWindow();
    // Key clicks and shortcuts need an active window. commandLine() also checks its results
    // straight after this wait, with no further one.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

QStringList TestWithoutDrag::MakeFiles(const QStringList& names) const
{
    QStringList paths;
    for (const QString& name : names) {
        // The file object lives for one turn of the loop, so each file is written out and closed
        // before its path is used.
        QFile file(m_dir->filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(name.toUtf8());
        paths << file.fileName();
    }
    return paths;
}

QString TestWithoutDrag::SaveProject(const QString& name) const
{
    // The prefix keeps this store's name apart from the window's, which is a bare function name.
    // The project holds a single rename, so one loaded from it can be told from an empty store.
    TDataBase other(QStringLiteral("fixture-") + name);
    Exec(other.Connection(), "INSERT INTO RenamesTable (Name) VALUES ('from file')");
    const QString path = m_dir->filePath(name);
    // The name may contain a folder, as in "examples/写真.tvx", which has to exist before the save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    other.SaveToFile(path);
    return path;
}

void TestWithoutDrag::Key(int key, Qt::KeyboardModifiers modifiers)
{
    // The actions' enabling follows the state when the window goes idle, as it does between keys.
    m_form->UpdateActions();
    // The key goes to the pattern list, where the arrows move the selection; shortcuts such as
    // Ctrl+V and F2 are tried from there as well. A disabled action would not answer its shortcut,
    // hence the update before.
    QTest::keyClick(m_form->ControlListPatterns, Qt::Key(key), modifiers);
    // Lets a check of isEnabled() right after the key see what the key changed.
    m_form->UpdateActions();
}

void TestWithoutDrag::clipboardFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("items");
    const QStringList two {"/home/u/a b.jpg", "/home/u/写真.jpg"};
    // Percent codes are decoded as UTF-8: %20 becomes the space in "a b.jpg", and %E5%86%99 the
    // single character 写.
    QTest::newRow("uri list") << "text/uri-list"
                              << QByteArray("file:///home/u/a%20b.jpg\r\nfile:///home/u/%E5%86%99%E7%9C%9F.jpg\r\n")
                              << two;
    // The first line names the operation and is no item. The last entry has no line end here,
    // while the cut form below has one; both must give two items.
    QTest::newRow("GTK copy") << "x-special/gnome-copied-files"
                              << QByteArray("copy\nfile:///home/u/a%20b.jpg\nfile:///home/u/%E5%86%99%E7%9C%9F.jpg")
                              << two;
    QTest::newRow("GTK cut, renamed in place the same")
        << "x-special/gnome-copied-files"
        << QByteArray("cut\nfile:///home/u/a%20b.jpg\nfile:///home/u/%E5%86%99%E7%9C%9F.jpg\n") << two;
    // The slash at the end of a folder's path is kept.
    QTest::newRow("a folder") << "text/uri-list" << QByteArray("file:///home/u/photos/\r\n")
                              << QStringList {"/home/u/photos/"};
    // Of four entries one is left: https and sftp are no local files, and the second /p/a.jpg
    // repeats the first.
    QTest::newRow("remote entries skipped, repeats once")
        << "text/uri-list"
        << QByteArray("https://example.org/x.jpg\r\nfile:///p/a.jpg\r\nsftp://h/p/b.jpg\r\nfile:///p/a.jpg\r\n")
        << QStringList {"/p/a.jpg"};
    // The byte E9 alone is not valid UTF-8. It is kept as the lone surrogate 0xDC00 + 0xE9 =
    // 0xDCE9, so the name on the disk can still be told from others.
    QTest::newRow("a name that is not UTF-8") << "text/uri-list" << QByteArray("file:///p/caf%E9.jpg\r\n")
                                              << QStringList {QStringLiteral("/p/caf") + QChar(0xDCE9) + ".jpg"};
    QTest::newRow("plain text is no item") << "text/plain" << QByteArray("/p/a.jpg") << QStringList();
    QTest::newRow("GTK form without items") << "x-special/gnome-copied-files" << QByteArray("copy\n") << QStringList();
    QTest::newRow("empty clipboard") << "" << QByteArray() << QStringList();
}

void TestWithoutDrag::clipboardFormats()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, items);
    const std::unique_ptr<QMimeData> mime(Mime(format, data));
    QCOMPARE(ClipboardItems(mime.get()), items);
}

void TestWithoutDrag::startArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QStringList>("items");
    using A = TStartArguments::TAction;
    QTest::newRow("nothing") << QStringList() << int(A::Start) << "" << QStringList();
    // The suffix is recognised in capitals too, and the relative path is resolved against /w.
    QTest::newRow("a lone project") << QStringList {"p.TVX"} << int(A::Start) << "/w/p.TVX" << QStringList();
    QTest::newRow("project and items") << QStringList {"p.tvx", "a.jpg", "/x/b.jpg"} << int(A::Start) << "/w/p.tvx"
                                       << QStringList {"/w/a.jpg", "/x/b.jpg"};
    // Paths are tidied as well as made absolute: ".." from /w leads to the root, and "d/" loses
    // its slash.
    QTest::newRow("items only") << QStringList {"../c.jpg", "d/"} << int(A::Start) << ""
                                << QStringList {"/c.jpg", "/w/d"};
    // A project file counts as the project in the first place alone; after an item it is one more
    // item.
    QTest::newRow("a project among items is an item")
        << QStringList {"a.jpg", "p.tvx"} << int(A::Start) << "" << QStringList {"/w/a.jpg", "/w/p.tvx"};
    // Help wins over the item before it, and that item is dropped.
    QTest::newRow("help") << QStringList {"a.jpg", "--help"} << int(A::Help) << "" << QStringList();
    QTest::newRow("-h") << QStringList {"-h"} << int(A::Help) << "" << QStringList();
    QTest::newRow("version") << QStringList {"--version"} << int(A::Version) << "" << QStringList();
    QTest::newRow("unknown option") << QStringList {"--frobnicate"} << int(A::Refused) << "" << QStringList();
    // After "--" a leading dash has no meaning any more, so even "--help" and "-" are names of
    // items in /w.
    QTest::newRow("after --, an item") << QStringList {"--", "--help", "-"} << int(A::Start) << ""
                                       << QStringList {"/w/--help", "/w/-"};
}

void TestWithoutDrag::startArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, project);
    QFETCH(QStringList, items);
    const TStartArguments start = TStartArguments::Parse(arguments, QStringLiteral("/w"));
    QCOMPARE(int(start.Action), action);
    QCOMPARE(start.Project, project);
    QCOMPARE(start.Items, items);
}

void TestWithoutDrag::heldItemsShowInSamplesAndStatus()
{
    MakeWindow();
    const QStringList items = MakeFiles({"IMG_10.jpg", "IMG_2.jpg", "IMG_1.jpg"});
    QList<QUrl> urls;
    for (const QString& item : items)
        urls << QUrl::fromLocalFile(item);
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);

    Key(Qt::Key_V, Qt::ControlModifier);
    // The items keep the order in which they were pasted: 10, 2, 1.
    QCOMPARE(m_form->HeldItems(), items);
    // The sample is made for the first item, with its extension, and then counts the others: 3 - 1
    // = 2. The second pattern adds the counter, 7 written as 07.
    QCOMPARE(m_form->PatternSampleForDrawing(1), QStringLiteral("A.jpg ほか 2 件"));
    QCOMPARE(m_form->PatternSampleForDrawing(2), QStringLiteral("B07.jpg ほか 2 件"));
    QCOMPARE(m_form->HeldItemsStatus(), QStringLiteral("3 件の項目を選択中"));
    QVERIFY(m_form->HeldClear->isEnabled());
    // No pattern is selected yet: F2 has nothing to rename with.
    QVERIFY(!m_form->RenameHeld->isEnabled());

    Key(Qt::Key_Escape);
    QVERIFY(m_form->HeldItems().isEmpty());
    QCOMPARE(m_form->HeldItemsStatus(), QString());
    // With no item held the sample is the pattern's bare text, without an extension.
    QCOMPARE(m_form->PatternSampleForDrawing(1), QStringLiteral("A"));
    QVERIFY(!m_form->HeldClear->isEnabled());
    // Holding and releasing items renames nothing. The order is by text, so IMG_10 comes before
    // IMG_2.
    QCOMPARE(Names(), (QStringList {"IMG_1.jpg", "IMG_10.jpg", "IMG_2.jpg"}));
}

void TestWithoutDrag::dragReplacesHeldItems()
{
    MakeWindow();
    const QStringList held = MakeFiles({"a.jpg", "b.jpg"});
    const QStringList dragged = MakeFiles({"c.jpg"});
    // Queued names answer the next file dialog, so the action runs through without anyone at the
    // screen.
    FileDialogs::SetNextFileNames(held);
    m_form->ItemsPickFiles->trigger();
    QCOMPARE(m_form->HeldItems(), held);

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dragged.first())});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The event goes to the native window's object rather than to a widget, and sendEvent()
    // returns after it is handled, so the checks can follow at once.
    QCoreApplication::sendEvent(m_form->windowHandle(), &enter);
    QVERIFY(m_form->HeldItems().isEmpty());
    QCOMPARE(m_form->HeldItemsStatus(), QString());
    QCOMPARE(m_db->SourceFileName, dragged.first());
    QCOMPARE(m_form->PatternSampleForDrawing(1), QStringLiteral("A.jpg"));
}

// Items handed over by a later start take the place of the held ones, but not while a box of
// the window still composes its names from the item it shows.
void TestWithoutDrag::handedItemsWaitForOpenBoxes()
{
    MakeWindow();
    const QStringList held = MakeFiles({"a.jpg"});
    const QStringList handed = MakeFiles({"c.jpg", "d.jpg"});
    m_form->TakeHandedItems(held);
    QCOMPARE(m_form->HeldItems(), held);

    // The box is a child of the window but lives on the stack: it is destroyed at the end of this
    // function, before cleanup() deletes the window, so it is not deleted twice.
    QDialog box(m_form.get());
    box.setModal(true);
    // show() returns at once, unlike exec(), so the test can go on while the modal box is open.
    box.show();
    QVERIFY(QApplication::activeModalWidget() == &box);
    m_form->TakeHandedItems(handed);
    QCOMPARE(m_form->HeldItems(), held);
    box.close();
    // The waiting items are taken some time after the box closes, so the check is repeated while
    // events are processed.
    QTRY_COMPARE(m_form->HeldItems(), handed);
    QCOMPARE(m_form->HeldItemsStatus(), QStringLiteral("2 件の項目を選択中"));
}

void TestWithoutDrag::renameHeldItems_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("renamed");
    // The counter starts at 7, so one item becomes B07, and three become B07, B08 and B09.
    QTest::newRow("one item, F2: the single box") << "F2" << QStringList {"IMG_5.jpg"} << QStringList {"B07.jpg"};
    QTest::newRow("several, F2: the table, in name order")
        << "F2" << QStringList {"IMG_10.jpg", "IMG_2.jpg", "IMG_1.jpg"}
        << QStringList {"B07.jpg", "B08.jpg", "B09.jpg"};
    QTest::newRow("the tool-bar button") << "button" << QStringList {"x.jpg", "y.jpg"}
                                         << QStringList {"B07.jpg", "B08.jpg"};
    QTest::newRow("the pattern list's pop-up menu") << "popup" << QStringList {"x.jpg"} << QStringList {"B07.jpg"};
}

void TestWithoutDrag::renameHeldItems()
{
    QFETCH(QString, way);
    QFETCH(QStringList, names);
    QFETCH(QStringList, renamed);
    MakeWindow();
    const QStringList items = MakeFiles(names);
    FileDialogs::SetNextFileNames(items);
    m_form->ItemsPickFiles->trigger();
    // The arrows reach the second pattern.
    Key(Qt::Key_Down);
    // Nothing is selected at first: one press reaches index 0, the second index 1.
    Key(Qt::Key_Down);
    QCOMPARE(m_form->ControlListPatterns->SelectedIndex(), 1);
    QVERIFY(m_form->RenameHeld->isEnabled());

    // Both kinds of confirmation get an answer, as the number of items decides which one is shown.
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    BatchConfirmSeam::PushAnswer(true);
    if (way == u"F2") {
        Key(Qt::Key_F2);
    } else if (way == u"button") {
        // widgetForAction() gives the button the tool bar made for the action, so this is a real
        // click on it.
        auto* button
            = m_form->findChild<QToolBar*>(QStringLiteral("ActionToolBar1"))->widgetForAction(m_form->RenameHeld);
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        // The menu is not opened; it is enough that it holds the same action, which is then
        // triggered.
        QVERIFY(m_form->PopupActionBarPatterns->actions().contains(m_form->RenameHeld));
        m_form->RenameHeld->trigger();
    }
    // The drop's confirmations: the box for one item, the table for several.
    QCOMPARE(MessageBoxSeam::Shown().size(), names.size() == 1 ? 1 : 0);
    QCOMPARE(BatchConfirmSeam::Shown().size(), names.size() == 1 ? 0 : 1);
    QCOMPARE(Names(), renamed);
    QVERIFY(m_form->HeldItems().isEmpty());

    // One undo step, as for a drop.
    QCOMPARE(m_form->UndoStack->count(), 1);
    // Queued for a question the undo may ask.
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    Key(Qt::Key_Z, Qt::ControlModifier);
    // Names() is sorted, while the names were picked in any order, so a sorted copy is compared.
    QStringList before = names;
    before.sort();
    QCOMPARE(Names(), before);
}

void TestWithoutDrag::pasteWithoutItems()
{
    MakeWindow();
    QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
    m_form->EditPaste->trigger();
    QVERIFY(m_form->HeldItems().isEmpty());
    // The refusal is told in the status line, without a box.
    QCOMPARE(m_form->StatusNote(), QStringLiteral("貼り付けるファイルやフォルダがありません。"));
    QCOMPARE(MessageBoxSeam::Shown().size(), 0);
}

void TestWithoutDrag::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("recentProject");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("note");
    QTest::newRow("project and items") << QStringList {"p.tvx", "a.jpg", "b.jpg"} << false << "p.tvx - Tarvolin" << 2
                                       << "";
    // With items but no project named, the latest recent project is opened for them and the note
    // says so.
    QTest::newRow("items open the most recent project") << QStringList {"a.jpg"} << true << "recent.tvx - Tarvolin" << 1
                                                        << "最近開いたプロジェクト「recent.tvx」を開きました。";
    QTest::newRow("items without any project") << QStringList {"a.jpg", "b.jpg"} << false << "Tarvolin" << 2
                                               << "名前を変更するには、プロジェクトを開いてください。";
    QTest::newRow("a lone project only opens") << QStringList {"p.tvx"} << true << "p.tvx - Tarvolin" << 0 << "";
    // A recent project is not opened when there are no items to rename.
    QTest::newRow("nothing: as always") << QStringList() << true << "Tarvolin" << 0 << "";
}

void TestWithoutDrag::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, recentProject);
    QFETCH(QString, title);
    QFETCH(int, held);
    QFETCH(QString, note);
    SaveProject(QStringLiteral("p.tvx"));
    MakeFiles({"a.jpg", "b.jpg"});
    // The list is written before the window is made, since the window reads it as it starts.
    if (recentProject)
        RecentDocuments::AddProjectFile(m_recent, SaveProject(QStringLiteral("recent.tvx")),
                                        QDateTime::currentDateTime());
    // The files lie in the temporary folder, not in the folder the test runs in, so relative names
    // would miss them.
    QStringList absolute;
    for (const QString& argument : arguments)
        absolute << m_dir->filePath(argument);
    MakeWindow(absolute, false);
    QCOMPARE(m_form->windowHandle()->title(), title);
    QCOMPARE(m_form->HeldItems().size(), held);
    QCOMPARE(m_form->HeldItemsStatus(), held ? QStringLiteral("%1 件の項目を選択中").arg(held) : QString());
    QCOMPARE(m_form->StatusNote(), note);
}

void TestWithoutDrag::openAndSaveFillTheRecentList()
{
    const QString opened = SaveProject(QStringLiteral("opened.tvx"));
    MakeWindow();
    FileDialogs::SetNextFileName(opened);
    m_form->FileOpen1->trigger();
    const QString saved = m_dir->filePath(QStringLiteral("saved.tvx"));
    FileDialogs::SetNextFileName(saved);
    m_form->FileSaveAs1->trigger();
    // The latest comes first: the file saved last, then the one opened before it.
    QCOMPARE(RecentDocuments::ProjectFiles(m_recent, 10), (QStringList {saved, opened}));
    QCOMPARE(m_form->MenuItemRecent->actions().size(), 2);
}

void TestWithoutDrag::emptyListsSayHowToBegin()
{
    MakeWindow({}, false);
    const QList<TEmptyListHint*> hints = m_form->findChildren<TEmptyListHint*>();
    QCOMPARE(hints.size(), 2);
    for (TEmptyListHint* hint : hints) {
        QVERIFY(hint->Showing());
        QVERIFY(!hint->Text().isEmpty());
    }
    // The variable's hint goes once it has an item; the pattern's stays.
    Exec(m_db->Connection(), "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('No', 5, '7')");
    m_db->RefreshTarvolinDB();
    // The two answers are added as 0 or 1, so exactly one hint is left, whichever place
    // findChildren() gave it.
    QCOMPARE(hints.at(0)->Showing() + hints.at(1)->Showing(), 1);
}

void TestWithoutDrag::examplesOpenAsNewProjects()
{
    // Saved before MakeWindow(), so that the examples folder already exists when the window is
    // given its path.
    const QString example = SaveProject(QStringLiteral("examples/写真.tvx"));
    MakeWindow({}, false);
    const QList<QAction*> entries = m_form->MenuItemExamples->actions();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0)->text(), QStringLiteral("写真"));
    entries.at(0)->trigger();
    QCOMPARE(m_db->Renames->rowCount(), 1);
    QCOMPARE(m_form->windowHandle()->title(), QStringLiteral("写真.tvx - Tarvolin"));
    // A save asks where to keep it; the installed example stays as it is.
    const int dialogs = FileDialogs::ExecutedCount();
    // An empty name is what a cancelled dialog gives, so nothing is written.
    FileDialogs::SetNextFileName({});
    m_form->ActionFileSave->trigger();
    QCOMPARE(FileDialogs::ExecutedCount(), dialogs + 1);
    QVERIFY(!RecentDocuments::ProjectFiles(m_recent, 10).contains(example));
}

// Widgets need a QApplication, which this main function creates.
QTEST_MAIN(TestWithoutDrag)
#include "tst_withoutdrag.moc"
