// Drags inside the main window: reordering patterns and variables, drags that other lists
// refuse, the scroll over the status bar, and the presses and keys of the two lists. The drag
// events go to the window's handle, so Qt routes them as it does a real drag.
#include "../support/ListDragEvents.h"
#include "ItemList.h"
#include "ListDrag.h"
#include "MessageBox.h"
#include "SqlExec.h"
#include "UnitData.h"
#include "UnitMain.h"
#include "UnitPatternEdit.h"

#include <QMimeData>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

void Exec(const TDataBase& db, const QString& statement)
{
    QSqlQuery query(db.Connection());
    ExecOrThrow(query, statement);
}

QStringList Names(const TListQuery* list)
{
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->FieldValue(row, QStringLiteral("Name")).toString();
    return names;
}

} // namespace

class TestListDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void thirdPatternOntoFirst();
    void dropOnItselfLeavesModifiedAlone();
    void belowLastVariableMovesItLast();
    void otherListsRefuse_data();
    void otherListsRefuse();
    void heldOverStatusBarScrollsLineByLine();
    void onlySomeWidgetsScroll_data();
    void onlySomeWidgetsScroll();
    void pressArmsDragThatFirstMoveBegins();
    void doubleClickEditsPattern();
    void keysIgnoreModifiers_data();
    void keysIgnoreModifiers();

private:
    TItemList* List(const QString& name) const { return m_form->findChild<TItemList*>(name); }
    // A point of a list's viewport in window coordinates: row's centre, or below the items.
    QPoint At(TItemList* list, int row) const;
    QPoint Below(TItemList* list) const;
    // A drag of source's item row: pressed (so selected), entered and moved over each point,
    // then dropped at the last one when drop is set. Returns whether the last move was accepted.
    bool Drag(TItemList* source, int row, const QList<QPoint>& over, bool drop);

    std::unique_ptr<TDataBase> m_db;
    std::unique_ptr<TFormMain> m_form;
    QTemporaryDir m_dir;
};

void TestListDrag::init()
{
    MessageBoxSeam::Clear();
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
    // Twenty patterns, more than the list shows at once; three unused variables.
    for (int i = 1; i <= 20; ++i)
        Exec(*m_db, QStringLiteral("INSERT INTO RenamesTable (Name) VALUES ('p%1')").arg(i, 2, 10, QLatin1Char('0')));
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('A', 2, 'a')");
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('B', 4, '1')");
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('C', 5, '2')");
    m_db->RefreshTarvolinDB();
    m_db->Modified = false;

    m_form = std::make_unique<TFormMain>();
    m_form->SetCommandLine({QStringLiteral("tarvolin")});
    m_form->SetRecentListPath(m_dir.filePath(QStringLiteral("none.xbel")));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestListDrag::cleanup()
{
    // The editors opened by a test are windows of their own.
    while (!m_db->OpenEditors.All().empty())
        delete dynamic_cast<TFormPatternEdit*>(m_db->OpenEditors.All().front());
    m_db->Modified = false;
    m_form.reset();
    m_db.reset();
    MessageBoxSeam::Clear();
}

QPoint TestListDrag::At(TItemList* list, int row) const
{
    return list->viewport()->mapTo(m_form.get(), list->visualRect(list->model()->index(row, 0)).center());
}

QPoint TestListDrag::Below(TItemList* list) const
{
    const int last = list->model()->rowCount() - 1;
    const QRect rect = list->visualRect(list->model()->index(last, 0));
    return list->viewport()->mapTo(m_form.get(), QPoint(rect.center().x(), rect.bottom() + 10));
}

bool TestListDrag::Drag(TItemList* source, int row, const QList<QPoint>& over, bool drop)
{
    return ListDragEvents::Drag(m_form.get(), source, row, over, drop);
}

void TestListDrag::thirdPatternOntoFirst()
{
    TItemList* patterns = m_form->ControlListPatterns;
    const QString sourceFileName = m_db->SourceFileName;
    QVERIFY(Drag(patterns, 2, {At(patterns, 1), At(patterns, 0)}, false));
    QCOMPARE(m_form->DropIndex, 0);
    QCOMPARE(m_form->DragTarget, patterns);

    Drag(patterns, 2, {At(patterns, 0)}, true);
    QCOMPARE(Names(m_db->Renames).mid(0, 4), (QStringList {"p03", "p01", "p02", "p04"}));
    QCOMPARE(m_db->Modified, true);
    QCOMPARE(m_form->DropIndex, -1);
    // A list's drag is no file: nothing was asked and nothing taken as the dragged item.
    QVERIFY(MessageBoxSeam::Shown().isEmpty());
    QCOMPARE(m_db->SourceFileName, sourceFileName);
}

void TestListDrag::dropOnItselfLeavesModifiedAlone()
{
    TItemList* patterns = m_form->ControlListPatterns;
    QVERIFY(Drag(patterns, 1, {At(patterns, 1)}, true));
    QCOMPARE(Names(m_db->Renames).mid(0, 3), (QStringList {"p01", "p02", "p03"}));
    QCOMPARE(m_db->Modified, false);
    QCOMPARE(m_form->DropIndex, -1);
}

void TestListDrag::belowLastVariableMovesItLast()
{
    TItemList* variables = m_form->ControlListVariable;
    // Below the last item nothing is marked, but the drop is still taken.
    QVERIFY(Drag(variables, 0, {At(variables, 1), At(variables, 2), Below(variables)}, false));
    QCOMPARE(m_form->DropIndex, -1);
    Drag(variables, 0, {At(variables, 1), At(variables, 2), Below(variables)}, true);
    QCOMPARE(Names(m_db->Variables), (QStringList {"B", "C", "A"}));
    QCOMPARE(m_db->Modified, true);
}

void TestListDrag::otherListsRefuse_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::newRow("variable over patterns") << "ControlListVariable"
                                            << "ControlListPatterns";
    QTest::newRow("pattern over variables") << "ControlListPatterns"
                                            << "ControlListVariable";
}

void TestListDrag::otherListsRefuse()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    TItemList* over = List(target);
    QVERIFY(!Drag(List(source), 0, {At(over, 1)}, true));
    QCOMPARE(m_form->DropIndex, -1);
    // The refusing list is still the one a held drag scrolls.
    QCOMPARE(m_form->DragTarget, over);
    QCOMPARE(Names(m_db->Renames).mid(0, 2), (QStringList {"p01", "p02"}));
    QCOMPARE(Names(m_db->Variables), (QStringList {"A", "B", "C"}));
    QCOMPARE(m_db->Modified, false);
}

void TestListDrag::heldOverStatusBarScrollsLineByLine()
{
    TItemList* patterns = m_form->ControlListPatterns;
    QScrollBar* bar = patterns->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    const QPoint status = m_form->statusBar()->mapTo(m_form.get(), m_form->statusBar()->rect().center());
    // Over the status bar: a line (one item) for the first move, none for a move of 3
    // pixels, one more for a move of 6; the window refuses the drop all along.
    QVERIFY(!Drag(patterns, 0, {At(patterns, 0), status}, false));
    QCOMPARE(bar->value(), 41);
    const auto moveTo = [this](TItemList* source, const QPoint& point) {
        std::unique_ptr<QMimeData> mime(ListDrag::NewMimeData(source));
        QDragMoveEvent move(point, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_form->windowHandle(), &move);
        return move.isAccepted();
    };
    QVERIFY(!moveTo(patterns, status));
    QVERIFY(!moveTo(patterns, status + QPoint(3, 0)));
    QCOMPARE(bar->value(), 41);
    QVERIFY(!moveTo(patterns, status + QPoint(9, 0)));
    QCOMPARE(bar->value(), 82);
    QCOMPARE(m_form->DragTarget, patterns);
}

void TestListDrag::onlySomeWidgetsScroll_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("step");
    QTest::newRow("status bar") << "" << 41;
    QTest::newRow("pattern tool bar") << "ActionToolBarPatterns" << -41;
    QTest::newRow("variable tool bar") << "ActionToolBarVariables" << 0;
    QTest::newRow("main tool bar") << "ActionToolBar1" << 0;
    QTest::newRow("pattern header") << "PanelPatternsHeader" << 0;
}

void TestListDrag::onlySomeWidgetsScroll()
{
    QFETCH(QString, widget);
    QFETCH(int, step);
    TItemList* patterns = m_form->ControlListPatterns;
    QScrollBar* bar = patterns->verticalScrollBar();
    bar->setValue(82);
    QWidget* over = widget.isEmpty() ? m_form->statusBar() : m_form->findChild<QWidget*>(widget);
    QVERIFY(over);
    // All of them lie above or below the list; the header's centre is off its label and bar.
    const QPoint point = over->mapTo(m_form.get(), over->rect().center());
    QVERIFY(!Drag(patterns, 4, {At(patterns, 4), point}, false));
    QCOMPARE(bar->value(), 82 + step);
}

void TestListDrag::pressArmsDragThatFirstMoveBegins()
{
    TItemList* patterns = m_form->ControlListPatterns;
    const QPoint item = patterns->visualRect(patterns->model()->index(1, 0)).center();
    QTest::mousePress(patterns->viewport(), Qt::LeftButton, Qt::NoModifier, item);
    QCOMPARE(m_form->DragFlag, true);
    QCOMPARE(patterns->SelectedIndex(), 1);
    QTest::mouseRelease(patterns->viewport(), Qt::LeftButton, Qt::NoModifier, item);
    QCOMPARE(m_form->DragFlag, false);
    QCOMPARE(patterns->DragPending(), false);

    // The first move begins the drag, which waits until the pointer is beyond 5 pixels.
    QTest::mousePress(patterns->viewport(), Qt::LeftButton, Qt::NoModifier, item);
    QTest::mouseMove(patterns->viewport(), item + QPoint(3, 0));
    QCOMPARE(m_form->DragFlag, false);
    QCOMPARE(patterns->DragPending(), true);
    QTest::mouseRelease(patterns->viewport(), Qt::LeftButton, Qt::NoModifier, item + QPoint(3, 0));
    QCOMPARE(patterns->DragPending(), false);
}

void TestListDrag::doubleClickEditsPattern()
{
    TItemList* patterns = m_form->ControlListPatterns;
    const QPoint item = patterns->visualRect(patterns->model()->index(2, 0)).center();
    // A double-click is a press and a release, then the double-click event and a release.
    QTest::mouseClick(patterns->viewport(), Qt::LeftButton, Qt::NoModifier, item);
    QTest::mouseDClick(patterns->viewport(), Qt::LeftButton, Qt::NoModifier, item);
    QTest::mouseRelease(patterns->viewport(), Qt::LeftButton, Qt::NoModifier, item);
    QCOMPARE(m_db->OpenEditors.All().size(), size_t(1));
    QCOMPARE(m_db->OpenEditors.All().front()->SelectedRenameId(), 3);
}

void TestListDrag::keysIgnoreModifiers_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Enter with Shift") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Enter with Ctrl") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Delete with Shift") << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Delete with Ctrl") << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestListDrag::keysIgnoreModifiers()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    TItemList* patterns = m_form->ControlListPatterns;
    patterns->SetSelectedIndex(1);
    QTest::keyClick(patterns, Qt::Key(key), modifiers);
    if (key == Qt::Key_Return) {
        QCOMPARE(m_db->OpenEditors.All().size(), size_t(1));
        QCOMPARE(m_db->OpenEditors.All().front()->SelectedRenameId(), 2);
        return;
    }
    QCOMPARE(Names(m_db->Renames).mid(0, 2), (QStringList {"p01", "p03"}));
    // The variable list's Delete does the same.
    TItemList* variables = m_form->ControlListVariable;
    variables->SetSelectedIndex(0);
    QTest::keyClick(variables, Qt::Key(key), modifiers);
    QCOMPARE(Names(m_db->Variables), (QStringList {"B", "C"}));
}

QTEST_MAIN(TestListDrag)
#include "tst_listdrag.moc"
