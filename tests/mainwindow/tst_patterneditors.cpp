// The main window with pattern editors: its commands that open them, its close question that
// goes through them, and the delete that an open editor refuses.
#include "ItemList.h"
#include "MessageBox.h"
#include "PatternTableModel.h"
#include "SqlExec.h"
#include "UnitData.h"
#include "UnitMain.h"
#include "UnitPatternEdit.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

void Exec(const TDataBase& db, const QString& statement)
{
    QSqlQuery query(db.Connection());
    ExecOrThrow(query, statement);
}

QList<TFormPatternEdit*> OpenEditorWindows()
{
    QList<TFormPatternEdit*> editors;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<TFormPatternEdit*>(window))
            editors << editor;
    }
    return editors;
}

} // namespace

class TestPatternEditors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void addOpensOneMoreEditorEachTime();
    void editOpensSelectedPatternOnce();
    void closeAsksModifiedEditorsInOrderUntilCancel();
    void closeWithEditorsAnsweredGoesOn();
    void patternOpenInEditorIsNotDeleted();

private:
    // Selects a pattern the way the user does; the actions follow when the window is idle.
    void SelectPattern(int row)
    {
        m_form->ControlListPatterns->SetSelectedIndex(row);
        m_form->UpdateActions();
    }

    std::unique_ptr<TDataBase> m_db;
    std::unique_ptr<TFormMain> m_form;
    QTemporaryDir m_dir;
    QStringList m_information;
};

void TestPatternEditors::init()
{
    MessageBoxSeam::Clear();
    m_information.clear();
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
    m_db->InformationHandler = [this](const QString& text) { m_information << text; };
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('first')");
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('second')");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'A', 0)");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 1, 2, 'B', 0)");
    m_db->RefreshTarvolinDB();

    m_form = std::make_unique<TFormMain>();
    m_form->SetCommandLine({QStringLiteral("tarvolin")});
    m_form->SetRecentListPath(m_dir.filePath(QStringLiteral("none.xbel")));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestPatternEditors::cleanup()
{
    qDeleteAll(OpenEditorWindows());
    m_db->Modified = false;
    m_form.reset();
    m_db.reset();
    QCOMPARE(MessageBoxSeam::PendingAnswers(), 0);
    MessageBoxSeam::Clear();
}

void TestPatternEditors::addOpensOneMoreEditorEachTime()
{
    m_form->RenameAdd->trigger();
    m_form->RenameAdd->trigger();
    const QList<TFormPatternEdit*> editors = OpenEditorWindows();
    QCOMPARE(editors.size(), 2);
    for (TFormPatternEdit* editor : editors) {
        QCOMPARE(editor->SelectedRenameId(), -1);
        QCOMPARE(editor->isVisible(), true);
        QCOMPARE(editor->parentWidget(), nullptr);
    }
    QCOMPARE(m_db->OpenEditors.All().size(), size_t(2));
}

void TestPatternEditors::editOpensSelectedPatternOnce()
{
    m_form->RenameEdit->trigger();
    QVERIFY(OpenEditorWindows().isEmpty());

    SelectPattern(1);
    m_form->RenameEdit->trigger();
    m_form->RenameEdit->trigger();
    const QList<TFormPatternEdit*> editors = OpenEditorWindows();
    QCOMPARE(editors.size(), 1);
    QCOMPARE(editors[0]->SelectedRenameId(), 2);
    QCOMPARE(editors[0]->EditRename->text(), QStringLiteral("second"));
    QCOMPARE(editors[0]->PatternTable->Row(0).Data, QStringLiteral("B"));
}

void TestPatternEditors::closeAsksModifiedEditorsInOrderUntilCancel()
{
    SelectPattern(0);
    m_form->RenameEdit->trigger();
    m_form->RenameAdd->trigger();
    SelectPattern(1);
    m_form->RenameEdit->trigger();
    QCOMPARE(m_db->OpenEditors.All().size(), size_t(3));
    auto* first = dynamic_cast<TFormPatternEdit*>(m_db->OpenEditors.All()[0]);
    auto* unchanged = dynamic_cast<TFormPatternEdit*>(m_db->OpenEditors.All()[1]);
    auto* third = dynamic_cast<TFormPatternEdit*>(m_db->OpenEditors.All()[2]);
    first->EditRename->setText(QStringLiteral("first!"));
    third->EditRename->setText(QStringLiteral("second!"));
    third->showMinimized();

    MessageBoxSeam::PushAnswer(TModalResult::Cancel);
    QCOMPARE(m_form->close(), false);
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QCOMPARE(MessageBoxSeam::Shown()[0].Window, first);
    QCOMPARE(MessageBoxSeam::Shown()[0].Text, QStringLiteral("パターンが編集されています。リストに反映しますか？"));
    QCOMPARE(m_db->OpenEditors.All().size(), size_t(3));
    QCOMPARE(third->isMinimized(), true);
    QCOMPARE(unchanged->Modified, false);
}

void TestPatternEditors::closeWithEditorsAnsweredGoesOn()
{
    SelectPattern(0);
    m_form->RenameEdit->trigger();
    m_form->RenameAdd->trigger();
    QPointer<TFormPatternEdit> first = dynamic_cast<TFormPatternEdit*>(m_db->OpenEditors.All()[0]);
    QPointer<TFormPatternEdit> second = dynamic_cast<TFormPatternEdit*>(m_db->OpenEditors.All()[1]);
    first->EditRename->setText(QStringLiteral("renamed"));
    second->EditRename->setText(QStringLiteral("dropped"));
    second->showMinimized();

    // Yes saves the first, No drops the second (restored first), then the store asks to be saved.
    MessageBoxSeam::PushAnswer(TModalResult::Yes);
    MessageBoxSeam::PushAnswer(TModalResult::No);
    MessageBoxSeam::PushAnswer(TModalResult::No);
    QCOMPARE(m_form->close(), true);
    QCOMPARE(MessageBoxSeam::Shown().size(), 3);
    QCOMPARE(MessageBoxSeam::Shown()[1].Window, second.data());
    QVERIFY(m_db->OpenEditors.All().empty());
    QSqlQuery names(m_db->Connection());
    ExecOrThrow(names, QStringLiteral("SELECT Name FROM RenamesTable ORDER BY Sort"));
    QStringList stored;
    while (names.next())
        stored << names.value(0).toString();
    QCOMPARE(stored, (QStringList {QStringLiteral("renamed"), QStringLiteral("second")}));
}

void TestPatternEditors::patternOpenInEditorIsNotDeleted()
{
    SelectPattern(1);
    m_form->RenameEdit->trigger();
    QPointer<TFormPatternEdit> editor = OpenEditorWindows().value(0);
    editor->showMinimized();

    m_form->RenameDelete->trigger();
    QCOMPARE(m_information, QStringList {QStringLiteral("編集中のため削除できません。")});
    QCOMPARE(m_db->Renames->rowCount(), 2);
    QCOMPARE(m_db->Modified, false);
    QCOMPARE(editor->isMinimized(), false);

    // Once the editor is gone, the pattern goes.
    editor->ActionCancelExecute();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(editor.isNull());
    SelectPattern(1);
    m_form->RenameDelete->trigger();
    QCOMPARE(m_db->Renames->rowCount(), 1);
}

QTEST_MAIN(TestPatternEditors)
#include "tst_patterneditors.moc"
