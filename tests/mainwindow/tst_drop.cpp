// A single item dragged onto the window: the rename after the marked pattern and its question,
// the effect told to the source, which url is the item, and the samples and hints under the drag.

#include "MainWindowFixture.h"

#include <QStatusBar>
#include <QUndoStack>

// Sends drags to the main window and checks what it renames, asks and shows. A test builds its
// window with MakeStoreAndWindow, queues an answer where a question is expected, hovers or drops
// over a point in window coordinates, then compares the files, the store and the form. Answers go
// in before the drop because the question comes up while the drop is still being handled. Pattern
// row 1 composes "B" and the counter, which starts at 7, so photo.jpeg becomes B07.jpeg.
class TestDrop : public MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around each row of a data-driven test too, not just around
    // each function.
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void fileDropRenamesAfterMarkedPattern();
    void cancelledDropChangesNothing();
    void dropWithoutMarkedPatternDoesNothing();
    void dropEffect_data();
    void dropEffect();
    void samplesFollowDragFromEntry_data();
    void samplesFollowDragFromEntry();
    void statusBarShowsHintUnderDrag_data();
    void statusBarShowsHintUnderDrag();
    void pathIsFirstLocalUrl_data();
    void pathIsFirstLocalUrl();
};

void TestDrop::fileDropRenamesAfterMarkedPattern()
{
    MakeStoreAndWindow();
    const QString item = m_dir->filePath(QStringLiteral("photo.jpeg"));
    // Opening for writing creates an empty file, and the temporary QFile closes it again at the
    // end of the statement. The rename needs only the name, not any content.
    QVERIFY(QFile(item).open(QIODevice::WriteOnly));

    // With false the drag only hovers: the source and the marked row are set, but nothing is asked
    // yet.
    DragFile(item, PatternCenter(1), false);
    QCOMPARE(m_db->SourceFileName, item);
    // DropIndex is a row counted from 0, while GetPatternSample below takes another number: its 1
    // gives "A.jpeg", though the drop on row 1 gives B07.jpeg.
    QCOMPARE(m_form->DropIndex, 1);
    // Every sample shows what this very item would be called.
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("A.jpeg"));

    MessageBoxSeam::PushAnswer(TModalResult::OK);
    DragFile(item, PatternCenter(1), true);
    // Nothing clears the list between the two drags, so a count of 1 also proves that the hover
    // asked nothing.
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    // Nothing may follow the composed name here, since B07.jpeg is still free.
    QVERIFY(MessageBoxSeam::Shown().at(0).Text.endsWith(QStringLiteral("パターン組合結果： B07.jpeg")));
    QCOMPARE(MessageBoxSeam::Shown().at(0).Buttons, TMsgDlgBtn::OK | TMsgDlgBtn::Cancel);
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("B07.jpeg"))));
    QVERIFY(!QFile::exists(item));
    // The lists were reloaded: the counter shows its new value, the pattern stays selected.
    QCOMPARE(m_db->Variables->FieldValue(0, QStringLiteral("Data")).toString(), QStringLiteral("8"));
    QCOMPARE(m_form->ControlListPatterns->SelectedIndex(), 1);
}

// Cancel must leave the file, the counter at 7, the unmodified flag and the undo stack as they
// were. The row dropped on is selected all the same.
void TestDrop::cancelledDropChangesNothing()
{
    MakeStoreAndWindow();
    const QString item = m_dir->filePath(QStringLiteral("photo.jpeg"));
    QVERIFY(QFile(item).open(QIODevice::WriteOnly));
    MessageBoxSeam::PushAnswer(TModalResult::Cancel);
    DragFile(item, PatternCenter(1), true);
    QVERIFY(QFile::exists(item));
    QCOMPARE(VariableData(1), QStringLiteral("7"));
    QCOMPARE(m_db->Modified, false);
    QCOMPARE(m_form->ControlListPatterns->SelectedIndex(), 1);
    QCOMPARE(m_form->UndoStack->count(), 0);
}

void TestDrop::dropWithoutMarkedPatternDoesNothing()
{
    MakeStoreAndWindow();
    const QString item = m_dir->filePath(QStringLiteral("photo.jpeg"));
    QVERIFY(QFile(item).open(QIODevice::WriteOnly));
    TItemList* variables = m_form->ControlListVariable;
    // The centre of the variable list lies inside the window but over no pattern, so DropIndex
    // must read -1 and no answer is queued.
    DragFile(item, variables->mapTo(m_form.get(), variables->rect().center()), true);
    QCOMPARE(m_form->DropIndex, -1);
    QVERIFY(MessageBoxSeam::Shown().isEmpty());
    QVERIFY(QFile::exists(item));
}

// The effect is what the drag source is told, and it depends on the actions offered, not on the
// answer: a cancelled copy still reports copy, and a successful rename under move only reports
// ignore. An answer of -1 means that no question is expected.
void TestDrop::dropEffect_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<int>("answer");
    QTest::addColumn<Qt::DropAction>("effect");
    QTest::addColumn<bool>("done");
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    QTest::newRow("copy offered, OK") << "photo.jpeg" << both << int(TModalResult::OK) << Qt::CopyAction << true;
    QTest::newRow("copy offered, Cancel")
        << "photo.jpeg" << both << int(TModalResult::Cancel) << Qt::CopyAction << false;
    // A source told "move" could delete the renamed item or the old path after the rename.
    QTest::newRow("move only, OK") << "photo.jpeg" << Qt::DropActions(Qt::MoveAction) << int(TModalResult::OK)
                                   << Qt::IgnoreAction << true;
    QTest::newRow("move only, Cancel") << "photo.jpeg" << Qt::DropActions(Qt::MoveAction) << int(TModalResult::Cancel)
                                       << Qt::IgnoreAction << false;
    QTest::newRow("move only, project file")
        << "Dropped.tvx" << Qt::DropActions(Qt::MoveAction) << -1 << Qt::IgnoreAction << true;
}

void TestDrop::dropEffect()
{
    QFETCH(QString, file);
    QFETCH(Qt::DropActions, offered);
    QFETCH(int, answer);
    QFETCH(Qt::DropAction, effect);
    QFETCH(bool, done);
    MakeStoreAndWindow();
    // A project has to be a real one, because the window opens it; any other item can be an empty
    // file.
    const bool project = file.endsWith(QStringLiteral(".tvx"));
    const QString path = project ? SaveFixture(file) : m_dir->filePath(file);
    if (!project)
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    if (answer != -1)
        MessageBoxSeam::PushAnswer(static_cast<TModalResult>(answer));

    QCOMPARE(DropUrls({QUrl::fromLocalFile(path)}, PatternCenter(1), offered), effect);
    if (project) {
        QCOMPARE(m_form->windowTitle(), file + QStringLiteral(" - Tarvolin"));
    } else {
        // Exactly one of the two names may exist: after OK only B07.jpeg, after Cancel only
        // photo.jpeg.
        QCOMPARE(QFile::exists(m_dir->filePath(QStringLiteral("B07.jpeg"))), done);
        QCOMPARE(QFile::exists(path), !done);
    }
}

void TestDrop::samplesFollowDragFromEntry_data()
{
    QTest::addColumn<QString>("over");
    QTest::newRow("variable list") << "ControlListVariable";
    QTest::newRow("pattern tool bar") << "ActionToolBarPatterns";
    QTest::newRow("status bar") << "status bar";
}

// A drag from a file manager at the right crosses the variable list first: the samples show
// the dragged item from the moment it enters, not the item dragged before.
void TestDrop::samplesFollowDragFromEntry()
{
    QFETCH(QString, over);
    MakeStoreAndWindow();
    const QStringList items = MakeFiles({"before.txt", "entering.jpeg"});
    // Leaves before.txt as the source, so that a sample which fails to follow the second drag
    // would show up as stale.
    DragFile(items.at(0), PatternCenter(0), false);
    QWindow* window = m_form->windowHandle();
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);

    QWidget* widget
        = over == u"status bar" ? static_cast<QWidget*>(m_form->statusBar()) : m_form->findChild<QWidget*>(over);
    QVERIFY(widget);
    const QPoint point = widget->mapTo(m_form.get(), widget->rect().center());
    // What the pattern list draws from here on, item by item: the source each paint saw.
    QStringList paintedFor;
    // Without signals or slots of its own the struct needs no Q_OBJECT, which a local class could
    // not have anyway. Returning false lets each paint go on to the list.
    struct TPaintWatch : QObject
    {
        QStringList* Seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                *Seen << DataBase->SourceFileName;
            return false;
        }
    } watch;
    watch.Seen = &paintedFor;
    // An item view paints on its viewport, so a filter on the list itself would miss these events.
    m_form->ControlListPatterns->viewport()->installEventFilter(&watch);
    // Delivers the repaints still pending from the first drag, so that clearing the record leaves
    // only what the second drag causes.
    QCoreApplication::processEvents();
    paintedFor.clear();

    DragFile(items.at(1), point, false);
    // A repaint arrives later through the event loop, hence the retry rather than a single check.
    QTRY_VERIFY2(paintedFor.contains(items.at(1)), qPrintable(paintedFor.join(u' ')));
    QCOMPARE(m_form->PatternSampleForDrawing(1), QStringLiteral("A.jpeg"));
    QCoreApplication::sendEvent(window, &leave);
}

// The hint follows the widget under the pointer, whatever is dragged: a file and a pattern over
// the same list expect the same text, and the status bar itself expects none.
void TestDrop::statusBarShowsHintUnderDrag_data()
{
    QTest::addColumn<QString>("drag");
    QTest::addColumn<QString>("over");
    QTest::addColumn<QString>("hint");
    const QString patterns = QStringLiteral("ファイルをパターンにドロップするとファイル名を変更します。");
    const QString variables = QStringLiteral("ダブルクリックで変数を編集します。");
    QTest::newRow("a file over the patterns") << "file"
                                              << "ControlListPatterns" << patterns;
    QTest::newRow("a file over the variables") << "file"
                                               << "ControlListVariable" << variables;
    QTest::newRow("a pattern over its list") << "pattern"
                                             << "ControlListPatterns" << patterns;
    QTest::newRow("a pattern over the variables") << "pattern"
                                                  << "ControlListVariable" << variables;
    QTest::newRow("a pattern over the status bar") << "pattern"
                                                   << "status bar"
                                                   << "";
}

// No hover reaches the window while a drag holds the pointer: the status bar shows the hint
// of the list under the pointer, not the one the pointer passed before the drag.
void TestDrop::statusBarShowsHintUnderDrag()
{
    QFETCH(QString, drag);
    QFETCH(QString, over);
    QFETCH(QString, hint);
    MakeStoreAndWindow();
    QWidget* widget
        = over == u"status bar" ? static_cast<QWidget*>(m_form->statusBar()) : m_form->findChild<QWidget*>(over);
    QVERIFY(widget);
    const QPoint point = widget->mapTo(m_form.get(), QPoint(widget->width() / 2, 20));
    // A stale message makes the empty hint meaningful: it passes only if the drag really cleared
    // the text.
    m_form->statusBar()->showMessage(QStringLiteral("before the drag"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(MakeFiles({"photo.jpeg"}).at(0))});
    // The row is selected first because the drag data is then built from the list.
    m_form->ControlListPatterns->SetSelectedIndex(0);
    // No QDrag takes over this data, so the test has to delete it itself.
    std::unique_ptr<QMimeData> pattern(ListDrag::NewMimeData(m_form->ControlListPatterns));
    const QMimeData* mime = drag == u"file" ? &files : pattern.get();

    QWindow* window = m_form->windowHandle();
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    // Compared while the drag is still over the widget; the leave event comes only afterwards.
    QCOMPARE(m_form->statusBar()->currentMessage(), hint);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
}

void TestDrop::pathIsFirstLocalUrl_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("items"); // 1 when several local files make one table confirmation
    const QString remote = QStringLiteral("https://example.com/remote.jpeg");
    QTest::newRow("remote, then local") << QStringList {remote, "photo.jpeg"} << "photo.jpeg" << 0;
    // Of several, the one that takes the first counter: the first in the file manager's order.
    QTest::newRow("two local") << QStringList {"photo.jpeg", "other.jpeg"} << "other.jpeg" << 1;
    QTest::newRow("remote only") << QStringList {remote} << "" << 0;
}

// Entries with a colon are taken as complete URLs, the others as names of files to create in the
// test folder. For photo.jpeg and other.jpeg in that order the source must be other.jpeg, so the
// order of the URLs does not decide.
void TestDrop::pathIsFirstLocalUrl()
{
    QFETCH(QStringList, urls);
    QFETCH(QString, expected);
    QFETCH(int, items);
    MakeStoreAndWindow();
    // A drag with only a remote URL must leave the source at this value.
    const QString before = m_db->SourceFileName;
    QList<QUrl> list;
    for (const QString& url : urls) {
        if (url.contains(u':')) {
            list << QUrl(url);
            continue;
        }
        QVERIFY(QFile(m_dir->filePath(url)).open(QIODevice::WriteOnly));
        list << QUrl::fromLocalFile(m_dir->filePath(url));
    }
    // Both kinds of question get a refusal in advance, because the row decides which one appears:
    // the message box for one local file, the table for two.
    MessageBoxSeam::PushAnswer(TModalResult::Cancel);
    BatchConfirmSeam::Clear();
    BatchConfirmSeam::PushAnswer(false);
    DropUrls(list, PatternCenter(1), Qt::CopyAction | Qt::MoveAction);
    // Without a local file the drag is no item: nothing is asked. Local files are the items.
    QCOMPARE(m_db->SourceFileName, expected.isEmpty() ? before : m_dir->filePath(expected));
    // The sum allows one question in total, and the next check tells which: two local files give 0
    // + 1, one gives 1 + 0, a remote URL alone gives 0 + 0.
    QCOMPARE(MessageBoxSeam::Shown().size() + BatchConfirmSeam::Shown().size(), expected.isEmpty() ? 0 : 1);
    QCOMPARE(BatchConfirmSeam::Shown().size(), items);
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the definition.
QTEST_MAIN(TestDrop)
#include "tst_drop.moc"
