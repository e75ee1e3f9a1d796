// The pattern editor by keys alone: a new pattern's name is ready to be typed over, Esc closes
// the window as it closes the dialogs, and the part value dialog links a variable (or none)
// where the mouse would drag one.
#include "ItemList.h"
#include "MessageBox.h"
#include "PatternCommands.h"
#include "PatternTableModel.h"
#include "SqlExec.h"
#include "UnitData.h"
#include "UnitPartialEdit.h"
#include "UnitPatternEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {

void Exec(const TDataBase& db, const QString& statement)
{
    QSqlQuery query(db.Connection());
    ExecOrThrow(query, statement);
}

void DeleteClosedEditors()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestEditorKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newPatternNameIsTypedOver();
    void escClosesThePatternEditor_data();
    void escClosesThePatternEditor();
    void partDialogLinksAVariableByKeys_data();
    void partDialogLinksAVariableByKeys();

private:
    TFormPatternEdit* OpenShown(int rId);

    std::unique_ptr<TDataBase> m_db;
};

void TestEditorKeys::init()
{
    MessageBoxSeam::Clear();
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('連番', 5, '7')");
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('場所', 2, '京都')");
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('固定', 4, '3')");
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('旅行')");
    // A text "A" and a number 5, neither linked.
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'A', 0)");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 2, 3, '5', 0)");
    m_db->RefreshTarvolinDB();
    m_db->Renames->SetCurrentRow(0);
}

void TestEditorKeys::cleanup()
{
    QList<TFormPatternEdit*> editors;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<TFormPatternEdit*>(window))
            editors << editor;
    }
    for (TFormPatternEdit* editor : editors)
        editor->Modified = false;
    qDeleteAll(editors);
    m_db.reset();
    QCOMPARE(MessageBoxSeam::PendingAnswers(), 0);
    MessageBoxSeam::Clear();
}

TFormPatternEdit* TestEditorKeys::OpenShown(int rId)
{
    TFormPatternEdit* editor = rId == -1 ? PatternNew() : PatternEdit(rId);
    editor->activateWindow();
    if (!QTest::qWaitForWindowActive(editor))
        QTest::qFail("the editor is not active", __FILE__, __LINE__);
    return editor;
}

void TestEditorKeys::newPatternNameIsTypedOver()
{
    TFormPatternEdit* editor = OpenShown(-1);
    QCOMPARE(QApplication::focusWidget(), editor->EditRename);
    QCOMPARE(editor->EditRename->selectedText(), QStringLiteral("新規パターン"));
    QTest::keyClicks(editor->EditRename, QStringLiteral("trip"));
    QCOMPARE(editor->EditRename->text(), QStringLiteral("trip"));
    QCOMPARE(editor->windowTitle(), QStringLiteral("trip - パターン編集"));

    // A saved pattern keeps its name as it is: the caret only goes to it.
    TFormPatternEdit* saved = OpenShown(1);
    QCOMPARE(saved->EditRename->text(), QStringLiteral("旅行"));
}

void TestEditorKeys::escClosesThePatternEditor_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("unchanged: closes without a question") << false << int(TModalResult::None) << true;
    QTest::newRow("changed, Cancel: stays with its work") << true << int(TModalResult::Cancel) << false;
    QTest::newRow("changed, No: closes without saving") << true << int(TModalResult::No) << true;
}

void TestEditorKeys::escClosesThePatternEditor()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QPointer<TFormPatternEdit> editor = OpenShown(1);
    if (modified)
        QTest::keyClicks(editor->EditRename, QStringLiteral("2"));
    if (answer != int(TModalResult::None))
        MessageBoxSeam::PushAnswer(TModalResult(answer));
    // From the part list as from the name field: the key belongs to the window.
    editor->ControlListPartial->setFocus();
    QTest::keyClick(editor->ControlListPartial, Qt::Key_Escape);
    DeleteClosedEditors();
    QCOMPARE(editor.isNull(), closes);
    QCOMPARE(MessageBoxSeam::Shown().size(), modified ? 1 : 0);
    if (!closes)
        QCOMPARE(editor->EditRename->text(), QStringLiteral("旅行2"));
}

void TestEditorKeys::partDialogLinksAVariableByKeys_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("linked");
    QTest::addColumn<QString>("sample");
    // The number takes the counter and the number; the text only the text.
    QTest::newRow("number part, the counter") << 1 << QStringList {"なし", "連番", "固定"} << 1 << "連番"
                                              << "A7.";
    QTest::newRow("number part, the number") << 1 << QStringList {"なし", "連番", "固定"} << 2 << "固定"
                                             << "A3.";
    QTest::newRow("text part, its variable") << 0 << QStringList {"なし", "場所"} << 1 << "場所"
                                             << "京都5.";
    QTest::newRow("なし keeps the own value") << 0 << QStringList {"なし", "場所"} << 0 << ""
                                              << "A5.";
}

void TestEditorKeys::partDialogLinksAVariableByKeys()
{
    QFETCH(int, part);
    QFETCH(QStringList, offered);
    QFETCH(int, downs);
    QFETCH(QString, linked);
    QFETCH(QString, sample);
    TFormPatternEdit* editor = OpenShown(1);
    editor->ControlListPartial->setFocus();
    editor->ControlListPartial->SetSelectedIndex(part);
    editor->UpdateActions();

    QStringList shown;
    bool valueEnabled = true;
    bool buddy = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TFormPartialEdit*>(QApplication::activeModalWidget());
        if (!form)
            return;
        for (int index = 0; index < form->ComboBoxVariable->count(); ++index)
            shown << form->ComboBoxVariable->itemText(index);
        // The label's access key leads to the list; the arrows choose; Enter is OK.
        for (const QLabel* label : form->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("変数(&L)"))
                buddy = label->buddy() == form->ComboBoxVariable;
        }
        for (int step = 0; step < downs; ++step)
            QTest::keyClick(form->ComboBoxVariable, Qt::Key_Down);
        valueEnabled = form->EditString->isEnabled() && form->EditInteger->isEnabled();
        QTest::keyClick(form->ComboBoxVariable, Qt::Key_Return);
        if (form->isVisible())
            form->reject();
    });
    QTest::keyClick(editor->ControlListPartial, Qt::Key_Return);

    QCOMPARE(shown, offered);
    QVERIFY(buddy);
    QCOMPARE(valueEnabled, downs == 0);
    const TPatternRow row = editor->PatternTable->Row(part);
    QCOMPARE(row.vName, linked);
    QCOMPARE(row.IsLinked(), !linked.isEmpty());
    QCOMPARE(editor->Modified, downs != 0);
    QCOMPARE(editor->LabelPatternSample->text(), sample);
}

QTEST_MAIN(TestEditorKeys)
#include "tst_editorkeys.moc"
