// Drops on the pattern editor: parts moved within the part list, templates inserted from the
// template list, variables of the main window linked to a part, what is refused, and the
// scroll of the part list while a drag is held above it. The drag events go to the window's
// handle, so Qt routes them as it does a real drag.
#include "ItemList.h"
#include "ListDrag.h"
#include "ListQuery.h"
#include "MessageBox.h"
#include "PatternTableModel.h"
#include "SqlExec.h"
#include "UnitData.h"
#include "UnitPatternEdit.h"

#include <QMimeData>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <memory>

namespace {

void Exec(const TDataBase& db, const QString& statement)
{
    QSqlQuery query(db.Connection());
    ExecOrThrow(query, statement);
}

QList<qint64> TemplateIds(const TFormPatternEdit& editor)
{
    QList<qint64> ids;
    for (int i = 0; i < editor.PatternTable->rowCount(); ++i)
        ids << editor.PatternTable->Row(i).tId;
    return ids;
}

} // namespace

class TestPatternDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void partMoves_data();
    void partMoves();
    void templateInsertsBeforeOrAppends_data();
    void templateInsertsBeforeOrAppends();
    void variableLinksWhereTheRuleAllows_data();
    void variableLinksWhereTheRuleAllows();
    void clickedPartIsThePartActedOn_data();
    void clickedPartIsThePartActedOn();
    void otherDragsRefused();
    void nothingDroppedOnTemplateList();
    void heldAbovePartListScrollsOneLine();

private:
    // Row's centre in the part list, or a point below its last item (row -1), in window
    // coordinates.
    QPoint PartAt(int row) const;
    // Sends enter and a move at point and, with drop set, the drop; returns whether the move
    // was accepted.
    bool DragOver(const QMimeData& mime, const QPoint& point, bool drop);
    // A real click of the mouse on a part.
    void ClickPart(int row);

    std::unique_ptr<TDataBase> m_db;
    std::unique_ptr<TFormPatternEdit> m_editor;
    // Stands in for the main window's lists: the editor knows them by name.
    std::unique_ptr<TItemList> m_variableList;
    std::unique_ptr<TItemList> m_patternList;
};

void TestPatternDrag::init()
{
    MessageBoxSeam::Clear();
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('連番', 5, '7')");
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('撮影日', 3, '2024/07/12 9:05:00')");
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('旅行')");
    // A number, a date-time and a text part.
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 3, '1', 0)");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 2, 6, '', 0)");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 3, 2, 'A', 0)");
    m_db->RefreshTarvolinDB();

    m_variableList = std::make_unique<TItemList>();
    m_variableList->setObjectName(QStringLiteral("ControlListVariable"));
    m_patternList = std::make_unique<TItemList>();
    m_patternList->setObjectName(QStringLiteral("ControlListPatterns"));

    m_editor = std::make_unique<TFormPatternEdit>(1);
    m_editor->setAttribute(Qt::WA_DeleteOnClose, false);
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
}

void TestPatternDrag::cleanup()
{
    m_editor.reset();
    m_variableList.reset();
    m_patternList.reset();
    m_db.reset();
    MessageBoxSeam::Clear();
}

QPoint TestPatternDrag::PartAt(int row) const
{
    TItemList* parts = m_editor->ControlListPartial;
    const int count = parts->model()->rowCount();
    const QRect rect = parts->visualRect(parts->model()->index(row == -1 ? count - 1 : row, 0));
    const QPoint point = row == -1 ? QPoint(rect.center().x(), rect.bottom() + 10) : rect.center();
    return parts->viewport()->mapTo(m_editor.get(), point);
}

void TestPatternDrag::ClickPart(int row)
{
    TItemList* parts = m_editor->ControlListPartial;
    QTest::mouseClick(parts->viewport(), Qt::LeftButton, Qt::NoModifier,
                      parts->visualRect(parts->model()->index(row, 0)).center());
}

bool TestPatternDrag::DragOver(const QMimeData& mime, const QPoint& point, bool drop)
{
    QWindow* window = m_editor->windowHandle();
    QDragEnterEvent enter(point, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(point, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    if (drop) {
        QDropEvent release(point, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &release);
    } else {
        // Each drag starts afresh: the window leaves the last one behind.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
    }
    return move.isAccepted();
}

void TestPatternDrag::partMoves_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto");
    QTest::addColumn<QList<qint64>>("templateIds");
    QTest::addColumn<bool>("modified");
    QTest::newRow("onto itself") << 1 << 1 << QList<qint64> {3, 6, 2} << false;
    QTest::newRow("third onto first") << 2 << 0 << QList<qint64> {2, 3, 6} << true;
    QTest::newRow("first below the last") << 0 << -1 << QList<qint64> {6, 2, 3} << true;
}

void TestPatternDrag::partMoves()
{
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(QList<qint64>, templateIds);
    QFETCH(bool, modified);
    m_editor->ControlListPartial->SetSelectedIndex(from);
    m_editor->Modified = false;
    std::unique_ptr<QMimeData> mime(ListDrag::NewMimeData(m_editor->ControlListPartial));
    QVERIFY(DragOver(*mime, PartAt(onto), false));
    QCOMPARE(m_editor->DropIndex, onto);
    QCOMPARE(m_editor->DragTarget, m_editor->ControlListPartial);

    DragOver(*mime, PartAt(onto), true);
    QCOMPARE(TemplateIds(*m_editor), templateIds);
    QCOMPARE(m_editor->Modified, modified);
    QCOMPARE(m_editor->DropIndex, -1);
}

void TestPatternDrag::templateInsertsBeforeOrAppends_data()
{
    QTest::addColumn<int>("onto");
    QTest::addColumn<QList<qint64>>("templateIds");
    QTest::newRow("onto the second part") << 1 << QList<qint64> {3, 7, 6, 2};
    QTest::newRow("below the last part") << -1 << QList<qint64> {3, 6, 2, 7};
}

void TestPatternDrag::templateInsertsBeforeOrAppends()
{
    QFETCH(int, onto);
    QFETCH(QList<qint64>, templateIds);
    m_editor->Modified = false;
    // The seventh template, 西暦年 (tId 7).
    m_editor->ControlListTemplate->SetSelectedIndex(6);
    std::unique_ptr<QMimeData> mime(ListDrag::NewMimeData(m_editor->ControlListTemplate));
    QVERIFY(DragOver(*mime, PartAt(onto), true));
    QCOMPARE(TemplateIds(*m_editor), templateIds);
    QCOMPARE(m_editor->Modified, true);
    QCOMPARE(m_editor->DropIndex, -1);
}

void TestPatternDrag::variableLinksWhereTheRuleAllows_data()
{
    QTest::addColumn<int>("variableRow");
    QTest::addColumn<int>("onto");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("linkedVariable");
    QTest::newRow("date-time over a number part") << 1 << 0 << false << qint64(0);
    QTest::newRow("date-time over a date-time part") << 1 << 1 << true << qint64(2);
    QTest::newRow("counter over a number part") << 0 << 0 << true << qint64(1);
    QTest::newRow("counter over empty space") << 0 << -1 << false << qint64(0);
}

void TestPatternDrag::variableLinksWhereTheRuleAllows()
{
    QFETCH(int, variableRow);
    QFETCH(int, onto);
    QFETCH(bool, accepted);
    QFETCH(qint64, linkedVariable);
    m_editor->Modified = false;
    m_db->Variables->SetCurrentRow(variableRow);
    std::unique_ptr<QMimeData> mime(ListDrag::NewMimeData(m_variableList.get()));
    QCOMPARE(DragOver(*mime, PartAt(onto), false), accepted);
    QCOMPARE(m_editor->DropIndex, onto);

    // Even a refused drop that arrives changes nothing.
    DragOver(*mime, PartAt(onto), true);
    const int part = onto == -1 ? 0 : onto;
    QCOMPARE(m_editor->PatternTable->Row(part).vId, linkedVariable);
    QCOMPARE(m_editor->Modified, accepted);
    QCOMPARE(m_editor->DropIndex, -1);
}

// A template appended below the last part clears the selection and makes the new part the
// table's current row; the part the user clicks next is the one that is deleted or linked.
void TestPatternDrag::clickedPartIsThePartActedOn_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("linkVariable");
    QTest::addColumn<QList<qint64>>("templateIds");
    QTest::addColumn<QList<qint64>>("variableIds");
    QTest::newRow("clicked again and deleted") << 1 << false << QList<qint64> {3, 2, 7} << QList<qint64> {0, 0, 0};
    QTest::newRow("variable dropped on it") << 0 << true << QList<qint64> {3, 6, 2, 7} << QList<qint64> {1, 0, 0, 0};
}

void TestPatternDrag::clickedPartIsThePartActedOn()
{
    QFETCH(int, part);
    QFETCH(bool, linkVariable);
    QFETCH(QList<qint64>, templateIds);
    QFETCH(QList<qint64>, variableIds);
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    TItemList* parts = m_editor->ControlListPartial;
    ClickPart(part);
    QCOMPARE(parts->SelectedIndex(), part);
    QCOMPARE(m_editor->PatternTable->CurrentRow(), part);

    m_editor->ControlListTemplate->SetSelectedIndex(6);
    std::unique_ptr<QMimeData> templateDrag(ListDrag::NewMimeData(m_editor->ControlListTemplate));
    QVERIFY(DragOver(*templateDrag, PartAt(-1), true));
    QCOMPARE(parts->SelectedIndex(), -1);
    QCOMPARE(m_editor->PatternTable->CurrentRow(), 3);

    if (linkVariable) {
        m_db->Variables->SetCurrentRow(0);
        std::unique_ptr<QMimeData> variableDrag(ListDrag::NewMimeData(m_variableList.get()));
        QVERIFY(DragOver(*variableDrag, PartAt(part), true));
    } else {
        ClickPart(part);
        QCOMPARE(parts->SelectedIndex(), part);
        QCOMPARE(m_editor->PatternTable->CurrentRow(), part);
        QTest::keyClick(parts, Qt::Key_Delete);
    }
    QCOMPARE(TemplateIds(*m_editor), templateIds);
    QList<qint64> linked;
    for (int i = 0; i < m_editor->PatternTable->rowCount(); ++i)
        linked << m_editor->PatternTable->Row(i).vId;
    QCOMPARE(linked, variableIds);
}

void TestPatternDrag::otherDragsRefused()
{
    m_editor->Modified = false;
    // A pattern from the main window marks the part under it but is refused.
    std::unique_ptr<QMimeData> pattern(ListDrag::NewMimeData(m_patternList.get()));
    QVERIFY(!DragOver(*pattern, PartAt(0), false));
    QCOMPARE(m_editor->DropIndex, 0);
    DragOver(*pattern, PartAt(0), true);

    // Files from the desktop are the main window's, never the editor's.
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.jpeg"))});
    QVERIFY(!DragOver(file, PartAt(0), true));

    QCOMPARE(TemplateIds(*m_editor), (QList<qint64> {3, 6, 2}));
    QCOMPARE(m_editor->Modified, false);
}

void TestPatternDrag::nothingDroppedOnTemplateList()
{
    m_editor->Modified = false;
    TItemList* templates = m_editor->ControlListTemplate;
    const QPoint over = templates->viewport()->mapTo(m_editor.get(), templates->viewport()->rect().center());
    m_editor->ControlListPartial->SetSelectedIndex(0);
    templates->SetSelectedIndex(1);
    for (TItemList* source : {m_editor->ControlListPartial, templates}) {
        std::unique_ptr<QMimeData> mime(ListDrag::NewMimeData(source));
        QVERIFY(DragOver(*mime, PartAt(0), false));
        QVERIFY(!DragOver(*mime, over, true));
        QCOMPARE(m_editor->DragTarget, nullptr);
    }
    QCOMPARE(TemplateIds(*m_editor), (QList<qint64> {3, 6, 2}));
    QCOMPARE(m_editor->Modified, false);
}

void TestPatternDrag::heldAbovePartListScrollsOneLine()
{
    for (int i = 0; i < 12; ++i)
        m_editor->PatternTable->InsertRow(-1, m_editor->PatternTable->Row(2));
    TItemList* parts = m_editor->ControlListPartial;
    QScrollBar* bar = parts->verticalScrollBar();
    // The list lays the new items out when it next gets to it.
    QTRY_VERIFY(bar->maximum() > 82);
    bar->setValue(bar->maximum());
    const int bottom = bar->value();
    auto* toolBar = m_editor->findChild<QToolBar*>(QStringLiteral("ActionToolBarPartial"));
    const QPoint above = toolBar->mapTo(m_editor.get(), toolBar->rect().center());

    std::unique_ptr<QMimeData> mime(ListDrag::NewMimeData(parts));
    QWindow* window = m_editor->windowHandle();
    const auto move = [&](const QPoint& point) {
        QDragMoveEvent event(point, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
        return event.isAccepted();
    };
    const QPoint inside = parts->viewport()->mapTo(m_editor.get(), parts->viewport()->rect().center());
    QDragEnterEvent enter(inside, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // Held still above the list: one line, then nothing; a move of 6 pixels: one more.
    QVERIFY(!move(above));
    QCOMPARE(bottom - bar->value(), 41);
    QVERIFY(!move(above));
    QVERIFY(!move(above));
    QCOMPARE(bottom - bar->value(), 41);
    QVERIFY(!move(above + QPoint(6, 0)));
    QCOMPARE(bottom - bar->value(), 82);
}

QTEST_MAIN(TestPatternDrag)
#include "tst_patterndrag.moc"
