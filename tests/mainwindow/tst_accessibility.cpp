// Every window as a screen reader meets it: each control a user can reach with the keyboard,
// and each list, has an accessible name; the menus carry access keys.
#include "AccessibleNames.h"
#include "BatchConfirmDialog.h"
#include "ItemList.h"
#include "MessageBox.h"
#include "PatternTableModel.h"
#include "UnitData.h"
#include "UnitMain.h"
#include "UnitPatternEdit.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

void Exec(const QSqlDatabase& database, const char* sql)
{
    QSqlQuery query(database);
    QVERIFY2(query.exec(QString::fromUtf8(sql)), sql);
}

// The controls of window without an accessible name: "class objectName" each.
QStringList Unnamed(QWidget* window)
{
    QStringList unnamed;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // A spin box's or combo box's own field and a table's header are read with their control.
        if (!widget->isVisibleTo(window) || qobject_cast<QHeaderView*>(widget)
            || qobject_cast<QAbstractSpinBox*>(widget->parentWidget())
            || qobject_cast<QComboBox*>(widget->parentWidget()))
            continue;
        const bool reachable = widget->focusPolicy() & Qt::TabFocus;
        if (!reachable && !qobject_cast<QAbstractItemView*>(widget))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                   widget->objectName());
    }
    return unnamed;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AccessibleNames::InstallForEveryWindow(); }
    void init();
    void cleanup();

    void menusHaveAccessKeys();
    void tabFollowsTheLayout();
    void everyWindowNamesItsControls_data();
    void everyWindowNamesItsControls();

private:
    std::unique_ptr<TDataBase> m_db;
    std::unique_ptr<TFormMain> m_form;
    QTemporaryDir m_dir;
};

void TestAccessibility::init()
{
    MessageBoxSeam::Clear();
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
    const QSqlDatabase db = m_db->Connection();
    Exec(db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('No', 5, '7')");
    Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('first')");
    Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'A', 0)");
    Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 2, 4, NULL, 1)");
    m_db->RefreshTarvolinDB();
    m_db->Modified = false;
    m_form = std::make_unique<TFormMain>();
    m_form->SetCommandLine({QStringLiteral("tarvolin")});
    m_form->SetRecentListPath(m_dir.filePath(QStringLiteral("none.xbel")));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->ControlListPatterns->SetSelectedIndex(0);
    m_form->ControlListVariable->SetSelectedIndex(0);
    m_form->UpdateActions();
}

void TestAccessibility::cleanup()
{
    while (!m_db->OpenEditors.All().empty())
        delete dynamic_cast<TFormPatternEdit*>(m_db->OpenEditors.All().front());
    m_db->Modified = false;
    m_form.reset();
    m_db.reset();
    MessageBoxSeam::Clear();
}

void TestAccessibility::menusHaveAccessKeys()
{
    for (QAction* menu : m_form->menuBar()->actions()) {
        QVERIFY2(menu->text().contains(u'&'), qPrintable(menu->text()));
        for (QAction* entry : menu->menu()->actions()) {
            if (!entry->isSeparator())
                QVERIFY2(entry->text().contains(u'&'), qPrintable(entry->text()));
        }
    }
}

// Tab goes from the pattern list (left) to the variable list (right) and back round.
void TestAccessibility::tabFollowsTheLayout()
{
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->ControlListPatterns->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_form->ControlListVariable);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_form->ControlListPatterns);
}

void TestAccessibility::everyWindowNamesItsControls_data()
{
    QTest::addColumn<QString>("window");
    for (const char* window : {"main", "pattern editor", "part value editor", "variable editor", "about",
                               "batch confirmation", "message box"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

void TestAccessibility::everyWindowNamesItsControls()
{
    QFETCH(QString, window);
    QStringList unnamed {QStringLiteral("not shown")};
    // A modal window is looked at while it runs, then closed.
    const auto inspectModal = [&unnamed] {
        QTimer::singleShot(0, [&unnamed] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            unnamed = Unnamed(modal);
            modal->close();
        });
    };
    if (window == u"main") {
        unnamed = Unnamed(m_form.get());
    } else if (window == u"pattern editor" || window == u"part value editor") {
        m_form->RenameEdit->trigger();
        TFormPatternEdit* editor = dynamic_cast<TFormPatternEdit*>(m_db->OpenEditors.All().front());
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        if (window == u"pattern editor") {
            unnamed = Unnamed(editor);
        } else {
            // The part editor opens for the selected part of the focused list.
            editor->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(editor));
            editor->ControlListPartial->setFocus();
            editor->ControlListPartial->SetSelectedIndex(0);
            inspectModal();
            editor->ActionPartialEditExecute();
        }
    } else if (window == u"variable editor") {
        inspectModal();
        m_form->VariableEdit->trigger();
    } else if (window == u"about") {
        inspectModal();
        m_form->ActionAbout->trigger();
    } else if (window == u"batch confirmation") {
        TBatchPlan plan;
        plan.PatternName = QStringLiteral("first");
        plan.Items = {{"/p/a.jpg", "/p/A.jpg", false}, {"/p/b.jpg", "/p/A (1).jpg", true}};
        inspectModal();
        ConfirmBatch(m_form.get(), plan);
    } else {
        inspectModal();
        ShowMessageCentered(m_form.get(), QStringLiteral("確認します。"), TMsgDlgType::Confirmation,
                            TMsgDlgBtn::OK | TMsgDlgBtn::Cancel, TMsgDlgBtn::OK);
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
