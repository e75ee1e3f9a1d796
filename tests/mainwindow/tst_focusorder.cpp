// The keyboard in every window of the program: Tab reaches every control in reading order and
// Shift+Tab goes back the same way, and the focus is seen.
#include "About.h"
#include "BatchConfirmDialog.h"
#include "HistoryDialog.h"
#include "ItemList.h"
#include "NameSteps.h"
#include "PatternCommands.h"
#include "SqlExec.h"
#include "UnitData.h"
#include "UnitMain.h"
#include "UnitNameSteps.h"
#include "UnitPartialEdit.h"
#include "UnitPatternEdit.h"
#include "UnitVariableEdit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// What the test calls a control: its object name, else the caption of its label or its own.
QString ControlName(const QWidget* widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    for (const QLabel* label : widget->window()->findChildren<QLabel*>()) {
        if (label->buddy() == widget)
            return label->text();
    }
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return button ? button->text() : QString::fromLatin1(widget->metaObject()->className());
}

// Whether widget is the line edit inside a spin box or a combo box, a part of that control.
bool InsideControl(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return parent && (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent));
}

QWidget* FocusedControl()
{
    QWidget* widget = QApplication::focusWidget();
    return widget && InsideControl(widget) ? widget->parentWidget() : widget;
}

// The controls of window that take the focus by Tab, as the user sees them.
QStringList TabControls(QWidget* window)
{
    QStringList names;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !widget->isVisibleTo(window)
            || !widget->isEnabled() || widget->window() != window)
            continue;
        if (InsideControl(widget))
            continue;
        names << ControlName(widget);
    }
    names.sort();
    return names;
}

// The controls Tab (or Shift+Tab) visits from the one focused now until it comes back. A
// control may take several presses itself (a date's fields) before the focus moves on.
// unseen collects the controls whose taking the focus changed no pixel of the window.
QStringList FocusWalk(QWidget* window, Qt::KeyboardModifiers modifiers, int limit, QStringList& unseen)
{
    QStringList walk;
    QWidget* const start = FocusedControl();
    if (!start)
        return walk;
    walk << ControlName(start);
    QWidget* last = start;
    QImage before = window->grab().toImage();
    for (int press = 0; press < limit; ++press) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab, modifiers);
        QWidget* now = FocusedControl();
        if (!now || now == last)
            continue;
        const QImage after = window->grab().toImage();
        if (after == before)
            unseen << ControlName(now);
        before = after;
        if (now == start)
            break;
        walk << ControlName(now);
        last = now;
    }
    return walk;
}

// The walk of a circle, begun at first.
QStringList FromFirst(const QStringList& walk, const QString& first)
{
    const qsizetype start = std::max<qsizetype>(0, walk.indexOf(first));
    return walk.mid(start) + walk.mid(0, start);
}

} // namespace

class TestFocusOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void tabReachesEveryControlInReadingOrder_data();
    void tabReachesEveryControlInReadingOrder();
    void firstArrowChoosesFirstItem_data();
    void firstArrowChoosesFirstItem();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDataBase> m_db;
    std::unique_ptr<TFormMain> m_form;
};

void TestFocusOrder::initTestCase()
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("state"))));
    m_db = std::make_unique<TDataBase>();
    QSqlQuery query(m_db->Connection());
    for (const char* statement : {
             "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('連番', 5, '7')",
             "INSERT INTO RenamesTable (Name) VALUES ('連番付き')",
             "INSERT INTO RenamesTable (Name) VALUES ('other')",
             "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'A_', 0)",
             "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 2, 5, NULL, 1)",
         })
        ExecOrThrow(query, QString::fromUtf8(statement));
    m_db->RefreshTarvolinDB();
    m_form = std::make_unique<TFormMain>();
    m_form->SetCommandLine({QStringLiteral("tarvolin")});
    m_form->SetRecentListPath(m_dir.filePath(QStringLiteral("none.xbel")));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestFocusOrder::cleanupTestCase()
{
    m_form.reset();
    m_db.reset();
}

using TMakeWindow = std::function<QWidget*(QWidget* main)>;
Q_DECLARE_METATYPE(TMakeWindow)

void TestFocusOrder::tabReachesEveryControlInReadingOrder_data()
{
    QTest::addColumn<TMakeWindow>("make");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("main window") << TMakeWindow([](QWidget* main) { return main; })
                                 << QStringList {"ControlListPatterns", "ControlListVariable"};
    QTest::newRow("pattern editor") << TMakeWindow([](QWidget*) -> QWidget* { return PatternEdit(1); })
                                    << QStringList {"SpeedButtonCancel", "EditRename", "ComboBoxExtension",
                                                    "ControlListPartial", "ControlListTemplate"};
    QTest::newRow("part value editor") << TMakeWindow([](QWidget* main) -> QWidget* {
        auto* dialog = new TFormPartialEdit(main);
        dialog->SetDateTimeEdit(QStringLiteral("2024/07/12 9:05:00"));
        return dialog;
    }) << QStringList {"値(&V)", "QDateTimeEdit", "ComboBoxVariable", "キャンセル"};
    QTest::newRow("steps editor") << TMakeWindow([](QWidget* main) -> QWidget* {
        auto* dialog = new TFormNameSteps(main);
        dialog->SetSteps(NameSteps::Read(QStringLiteral("tarvolin-steps 1\nreplace\t\tIMG_\t写真_")));
        dialog->SetSampleName(QStringLiteral("IMG_0001"));
        return dialog;
    })
                                  << QStringList {"ListSteps",
                                                  "ComboBoxKind",
                                                  "追加(&A)",
                                                  "削除(&D)",
                                                  "EditFind",
                                                  "EditReplacement",
                                                  "正規表現(&G)",
                                                  "大文字と小文字を区別しない(&I)",
                                                  "最初の一つだけ置換(&O)",
                                                  "EditSample",
                                                  "OK",
                                                  "キャンセル"};
    QTest::newRow("variable editor") << TMakeWindow([](QWidget* main) -> QWidget* {
        auto* dialog = new TFormVariableEdit(main);
        dialog->SetStringEdit(QStringLiteral("京都"));
        return dialog;
    }) << QStringList {"変数名(&N)", "型(&T)", "値(&V)", "OK", "キャンセル"};
    QTest::newRow("batch table") << TMakeWindow([](QWidget* main) -> QWidget* {
        TBatchPlan plan;
        plan.Items.push_back({"/photos/a.jpg", "/photos/x_001.jpg", false});
        plan.Items.push_back({"/photos/b.jpg", "/photos/x_002.jpg", false});
        return new TBatchConfirmDialog(main, plan, TItemOrder::Name, [plan](TItemOrder) { return plan; });
    }) << QStringList {"BatchOrder", "BatchPlanTable", "OK", "キャンセル"};
    QTest::newRow("history") << TMakeWindow([](QWidget* main) -> QWidget* {
        return new THistoryDialog(main, static_cast<TFormMain*>(main)->Journal);
    }) << QStringList {"BatchList", "ItemList", "閉じる"};
    QTest::newRow("About") << TMakeWindow([](QWidget* main) -> QWidget* { return new TAboutBox(main); })
                           << QStringList {"OKButton"};
}

// Tab from the first control visits every control of the window once, in the order the eye
// reads them, and comes back to the first; Shift+Tab walks the same way backwards; and each
// press shows where the focus went.
void TestFocusOrder::tabReachesEveryControlInReadingOrder()
{
    QFETCH(TMakeWindow, make);
    QFETCH(QStringList, order);
    QWidget* window = make(m_form.get());
    // Every window but the main one goes at the end of the row.
    const std::unique_ptr<QWidget> owned(window != m_form.get() ? window : nullptr);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    const QStringList controls = TabControls(window);
    QStringList sorted = order;
    sorted.sort();
    QCOMPARE(controls, sorted);
    QStringList unseen;
    const QStringList forward = FocusWalk(window, Qt::NoModifier, 8 * controls.size() + 8, unseen);
    QCOMPARE(FromFirst(forward, order.first()), order);
    QStringList reversed(order.crbegin(), order.crend());
    const QStringList backward = FocusWalk(window, Qt::ShiftModifier, 8 * controls.size() + 8, unseen);
    QCOMPARE(FromFirst(backward, order.first()), FromFirst(reversed, order.first()));
    // Each press that moved the focus changed what the window shows (with one control alone
    // nothing moves).
    if (order.size() > 1)
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u", ")));
}

void TestFocusOrder::firstArrowChoosesFirstItem_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Down") << int(Qt::Key_Down);
    QTest::newRow("Up") << int(Qt::Key_Up);
}

// With nothing selected (as at the start, or after a list is reloaded), the first arrow key
// chooses the first item: nothing shows which item the list stands on, so the user expects it.
void TestFocusOrder::firstArrowChoosesFirstItem()
{
    QFETCH(int, key);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_db->RefreshTarvolinDB();
    TItemList* list = m_form->ControlListPatterns;
    list->SetSelectedIndex(-1);
    list->setFocus();
    QTest::keyClick(list, Qt::Key(key));
    QCOMPARE(list->SelectedIndex(), 0);
    QCOMPARE(m_form->SelectedRenameId, 1);
}

QTEST_MAIN(TestFocusOrder)
#include "tst_focusorder.moc"
