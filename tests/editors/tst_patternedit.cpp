// The pattern editor window: opening, the operations on its parts, applying, abandoning and
// the close question, and the opening operations that find an open editor again.
#include "../support/ItemContrast.h"
#include "ItemList.h"
#include "ListQuery.h"
#include "MessageBox.h"
#include "PatternCommands.h"
#include "PatternItemDelegates.h"
#include "PatternTableModel.h"
#include "SqlExec.h"
#include "UnitData.h"
#include "UnitNameSteps.h"
#include "UnitPartialEdit.h"
#include "UnitPatternEdit.h"
#include "UnitVariableEdit.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Rows of the template list (catalogue order).
constexpr int SourceNameTemplate = 0;
constexpr int TextTemplate = 1;
constexpr int NumberTemplate = 2;
constexpr int DateTemplate = 5;

void Exec(const TDataBase& db, const QString& statement)
{
    QSqlQuery query(db.Connection());
    ExecOrThrow(query, statement);
}

QStringList Query(const TDataBase& db, const QString& statement)
{
    QSqlQuery query(db.Connection());
    ExecOrThrow(query, statement);
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
        rows << values.join(u' ');
    }
    return rows;
}

// The template ids of the editor's parts, in order.
QList<qint64> PartTemplates(const TFormPatternEdit& editor)
{
    QList<qint64> ids;
    for (int i = 0; i < editor.PatternTable->rowCount(); ++i)
        ids << editor.PatternTable->Row(i).tId;
    return ids;
}

void InsertTemplate(TFormPatternEdit& editor, int templateRow, int partRow)
{
    editor.ControlListTemplate->SetSelectedIndex(templateRow);
    editor.ControlListPartial->SetSelectedIndex(partRow);
    editor.ActionPartialInsExecute();
}

// Editors are deleted later when they close; this is the later.
void DeleteClosedEditors()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs user on the part value dialog as soon as it is shown modally; whatever user leaves
// open is cancelled, so a failed check never leaves the test waiting.
void WhenPartialEditShown(std::function<void(TFormPartialEdit&)> user)
{
    QTimer::singleShot(0, [user] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* form = qobject_cast<TFormPartialEdit*>(modal);
        if (form == nullptr) {
            QTest::qFail("the part value dialog is not shown", __FILE__, __LINE__);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        user(*form);
        if (form->isVisible())
            form->reject();
    });
}

} // namespace

class TestPatternEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newEditorAppliesOnlyWithParts();
    void closingNewEditorWithYesSavesNameWithoutParts();
    void openingSavedPattern();
    void insertAppendsOrTakesSelectedPlace();
    void editAndDeleteNeedPartListFocus();
    void editPartValueThroughDialog();
    void linkedPartEditsItsVariable();
    void sourceNamePartOpensItsSteps();
    void damagedValueIsReportedAndKept();
    void linkAndUnlinkThroughStoreVariables();
    void refusedLinksChangeNothing();
    void applySavedPatternReplacesItsParts();
    void closeQuestion_data();
    void closeQuestion();
    void failedSaveKeepsWindowAndWork();
    void emptyNameCaption();
    void itemButtonsOnHoveredItem();
    void itemTextsReadable_data();
    void itemTextsReadable();
    void templateTypeNamesWhole();
    void patternEditReusesOpenEditor();
    void twoNewEditorsSaveTwoPatterns();

private:
    std::unique_ptr<TDataBase> m_db;
};

void TestPatternEdit::init()
{
    MessageBoxSeam::Clear();
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('連番', 5, '7')");
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('場所', 2, '京都')");
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('固定', 4, '3')");
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('旅行')");
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('other')");
    // 旅行: text "A", a number linked to the counter, a date-time without value, the source name.
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'A', 0)");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 2, 3, NULL, 1)");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 3, 6, NULL, 0)");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 4, 1, NULL, 0)");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 1, 2, 'other', 0)");
    m_db->RefreshTarvolinDB();
}

void TestPatternEdit::cleanup()
{
    QList<TFormPatternEdit*> editors;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<TFormPatternEdit*>(window))
            editors << editor;
    }
    qDeleteAll(editors);
    QCOMPARE(m_db->OpenEditors.All().size(), size_t(0));
    m_db.reset();
    QCOMPARE(MessageBoxSeam::PendingAnswers(), 0);
    MessageBoxSeam::Clear();
}

void TestPatternEdit::newEditorAppliesOnlyWithParts()
{
    TFormPatternEdit* editor = PatternNew();
    QAbstractItemModelTester tester(editor->PatternTable, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(editor->windowTitle(), QStringLiteral("新規パターン - パターン編集"));
    QCOMPARE(editor->EditRename->text(), QStringLiteral("新規パターン"));
    QCOMPARE(editor->LabelPatternSample->text(), QString());
    QCOMPARE(editor->SelectedRenameId(), -1);
    QCOMPARE(editor->Modified, false);
    QCOMPARE(m_db->OpenEditors.All(), std::vector<IPatternEditor*> {editor});

    QTest::keyClicks(editor->EditRename, QStringLiteral("2"));
    editor->UpdateActions();
    QCOMPARE(editor->Modified, true);
    QCOMPARE(editor->ActionSave->isEnabled(), false);
    QCOMPARE(editor->SpeedButtonFinish->isEnabled(), false);
    QCOMPARE(editor->ActionPartialIns->isEnabled(), false);

    editor->ControlListTemplate->SetSelectedIndex(TextTemplate);
    editor->UpdateActions();
    QCOMPARE(editor->ActionPartialIns->isEnabled(), true);
    editor->ActionPartialInsExecute();
    editor->UpdateActions();
    QCOMPARE(editor->ActionSave->isEnabled(), true);
    QCOMPARE(editor->SpeedButtonFinish->isEnabled(), true);
    QCOMPARE(editor->ActionCancel->isEnabled(), true);
    // The first change of the parts brings the extension of the initial source name.
    QCOMPARE(editor->LabelPatternSample->text(), QStringLiteral("サンプル."));
}

void TestPatternEdit::closingNewEditorWithYesSavesNameWithoutParts()
{
    QPointer<TFormPatternEdit> editor = PatternNew();
    editor->EditRename->selectAll();
    QTest::keyClicks(editor->EditRename, QStringLiteral("Trip"));
    MessageBoxSeam::PushAnswer(TModalResult::Yes);
    QVERIFY(editor->close());

    const QList<TShownMessage>& shown = MessageBoxSeam::Shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].Text, QStringLiteral("パターンが編集されています。リストに反映しますか？"));
    QCOMPARE(shown[0].Kind, TMsgDlgType::Confirmation);
    QCOMPARE(shown[0].Buttons, TMsgDlgBtn::Yes | TMsgDlgBtn::No | TMsgDlgBtn::Cancel);
    QCOMPARE(shown[0].DefaultButton, TMsgDlgBtn::Yes);
    QCOMPARE(shown[0].Window, editor.data());
    QCOMPARE(Query(*m_db, "SELECT rId, Name FROM RenamesTable ORDER BY Sort"),
             (QStringList {QStringLiteral("1 旅行"), QStringLiteral("2 other"), QStringLiteral("3 Trip")}));
    QCOMPARE(Query(*m_db, "SELECT COUNT(*) FROM PatternsTable WHERE rId = 3"), QStringList {QStringLiteral("0")});
    QCOMPARE(m_db->Modified, true);
    QVERIFY(m_db->OpenEditors.All().empty());
    DeleteClosedEditors();
    QVERIFY(editor.isNull());
}

void TestPatternEdit::openingSavedPattern()
{
    TFormPatternEdit* editor = PatternEdit(1);
    QCOMPARE(editor->SelectedRenameId(), 1);
    QCOMPARE(editor->Modified, false);
    QCOMPARE(editor->windowTitle(), QStringLiteral("旅行 - パターン編集"));
    QCOMPARE(PartTemplates(*editor), (QList<qint64> {2, 3, 6, 1}));
    QCOMPARE(editor->PatternTable->Row(1).Data, QStringLiteral("7"));
    // The counter shows its value, the date-time the run-time date of the store.
    m_db->DateTime = QDateTime(QDate(2024, 7, 12), QTime(9, 5));
    QCOMPARE(editor->GetPartialSample(), QStringLiteral("A720240712元ファイル名."));
    // First shown, nothing is selected and the name field has the focus.
    QCOMPARE(editor->ControlListPartial->SelectedIndex(), -1);
    QCOMPARE(editor->ControlListTemplate->SelectedIndex(), -1);
    QCOMPARE(editor->focusWidget(), editor->EditRename);
    QCOMPARE(editor->PatternTable->CurrentRow(), 0);
    editor->UpdateActions();
    QCOMPARE(editor->ActionSave->isEnabled(), false);
}

void TestPatternEdit::insertAppendsOrTakesSelectedPlace()
{
    TFormPatternEdit* editor = PatternEdit(1);
    QAbstractItemModelTester tester(editor->PatternTable, QAbstractItemModelTester::FailureReportingMode::QtTest);

    InsertTemplate(*editor, NumberTemplate, -1);
    QCOMPARE(PartTemplates(*editor), (QList<qint64> {2, 3, 6, 1, 3}));
    QCOMPARE(editor->ControlListPartial->SelectedIndex(), -1);
    QCOMPARE(editor->PatternTable->CurrentRow(), 4);
    QCOMPARE(editor->PatternTable->Row(4).Data, QStringLiteral("1"));
    QCOMPARE(editor->Modified, true);

    InsertTemplate(*editor, DateTemplate, 2);
    QCOMPARE(PartTemplates(*editor), (QList<qint64> {2, 3, 6, 6, 1, 3}));
    QCOMPARE(editor->ControlListPartial->SelectedIndex(), 2);
    QCOMPARE(editor->PatternTable->CurrentRow(), 2);
    QCOMPARE(editor->PatternTable->Row(2).Data, QString());
    QCOMPARE(editor->PatternTable->Row(2).tName, QStringLiteral("西暦年月日8桁"));
    QCOMPARE(editor->PatternTable->Row(2).TypeName, QStringLiteral("📅 日付時刻"));

    // Without a selected template nothing is inserted.
    editor->ControlListTemplate->SetSelectedIndex(-1);
    editor->ActionPartialInsExecute();
    QCOMPARE(editor->PatternTable->rowCount(), 6);
}

void TestPatternEdit::editAndDeleteNeedPartListFocus()
{
    TFormPatternEdit* editor = PatternEdit(1);
    editor->ControlListPartial->SetSelectedIndex(0);
    editor->UpdateActions();
    QCOMPARE(editor->ActionPartialDelete->isEnabled(), false);
    editor->ActionPartialDeleteExecute();
    QCOMPARE(editor->PatternTable->rowCount(), 4);
    QCOMPARE(editor->Modified, false);

    editor->ControlListPartial->setFocus();
    editor->UpdateActions();
    QCOMPARE(editor->ActionPartialEdit->isEnabled(), true);
    QCOMPARE(editor->ActionPartialDelete->isEnabled(), true);
    QCOMPARE(editor->ActionVariableDel->isEnabled(), false);
    editor->ControlListPartial->SetSelectedIndex(1);
    editor->UpdateActions();
    QCOMPARE(editor->SelectedVariableId(), 1);
    QCOMPARE(editor->ActionVariableDel->isEnabled(), true);

    // Delete in the part list removes the current part at once; the next one is selected.
    QTest::keyClick(editor->ControlListPartial, Qt::Key_Delete);
    QCOMPARE(PartTemplates(*editor), (QList<qint64> {2, 6, 1}));
    QCOMPARE(editor->ControlListPartial->SelectedIndex(), 1);
    QCOMPARE(editor->LabelPatternSample->text().endsWith(QStringLiteral("元ファイル名.")), true);
    QCOMPARE(editor->Modified, true);
    QVERIFY(MessageBoxSeam::Shown().isEmpty());
}

void TestPatternEdit::editPartValueThroughDialog()
{
    TFormPatternEdit* editor = PatternEdit(1);
    editor->ControlListPartial->setFocus();
    editor->ControlListPartial->SetSelectedIndex(0);
    WhenPartialEditShown([](TFormPartialEdit& form) {
        QCOMPARE(form.EditString->text(), QStringLiteral("A"));
        form.EditString->setText(QStringLiteral("B"));
        form.ButtonOK->click();
    });
    QTest::keyClick(editor->ControlListPartial, Qt::Key_Return);
    QCOMPARE(editor->PatternTable->Row(0).Data, QStringLiteral("B"));
    QCOMPARE(editor->LabelPatternSample->text().startsWith(QStringLiteral("B7")), true);
    QCOMPARE(editor->Modified, true);

    // Cancelled, the dialog changes nothing.
    editor->Modified = false;
    WhenPartialEditShown([](TFormPartialEdit& form) { form.EditString->setText(QStringLiteral("C")); });
    editor->ActionPartialEditExecute();
    QCOMPARE(editor->PatternTable->Row(0).Data, QStringLiteral("B"));
    QCOMPARE(editor->Modified, false);
}

void TestPatternEdit::linkedPartEditsItsVariable()
{
    TFormPatternEdit* editor = PatternEdit(1);
    editor->ControlListPartial->setFocus();
    editor->ControlListPartial->SetSelectedIndex(1);
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TFormVariableEdit*>(QApplication::activeModalWidget());
        QVERIFY(form);
        form->EditInteger->setValue(9);
        form->ButtonOK->click();
    });
    editor->ActionPartialEditExecute();
    QVERIFY(!qobject_cast<TFormVariableEdit*>(QApplication::activeModalWidget()));
    // The variable changes in the store; the part keeps the value copied when it was loaded.
    QCOMPARE(Query(*m_db, "SELECT Data FROM VariablesTable WHERE vId = 1"), QStringList {QStringLiteral("9")});
    QCOMPARE(m_db->Modified, true);
    QCOMPARE(editor->PatternTable->Row(1).Data, QStringLiteral("7"));
}

void TestPatternEdit::sourceNamePartOpensItsSteps()
{
    TFormPatternEdit* editor = PatternEdit(1);
    editor->ControlListPartial->setFocus();
    editor->ControlListPartial->SetSelectedIndex(3);
    // The source name has no value of its own: its steps are edited instead, and a cancelled
    // dialog changes nothing.
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        auto* form = qobject_cast<TFormNameSteps*>(QApplication::activeModalWidget());
        shown = form != nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    editor->ActionPartialEditExecute();
    QVERIFY(shown);
    QCOMPARE(editor->PatternTable->Row(3).Data, QString());
    QCOMPARE(editor->Modified, false);
}

void TestPatternEdit::damagedValueIsReportedAndKept()
{
    Exec(*m_db, "UPDATE PatternsTable SET Data = '1x', vId = 0 WHERE rId = 1 AND Sort = 2");
    TFormPatternEdit* editor = PatternEdit(1);
    QCOMPARE(editor->PatternTable->Row(1).Data, QStringLiteral("1x"));
    editor->ControlListPartial->setFocus();
    editor->ControlListPartial->SetSelectedIndex(1);
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    editor->ActionPartialEditExecute();
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QCOMPARE(MessageBoxSeam::Shown()[0].Kind, TMsgDlgType::Error);
    QCOMPARE(editor->PatternTable->Row(1).Data, QStringLiteral("1x"));
    QCOMPARE(editor->Modified, false);
}

void TestPatternEdit::linkAndUnlinkThroughStoreVariables()
{
    TFormPatternEdit* editor = PatternNew();
    InsertTemplate(*editor, NumberTemplate, -1);
    editor->ControlListPartial->SetSelectedIndex(0);
    editor->Modified = false;

    m_db->Variables->SetCurrentRow(0); // the counter 連番 at 7
    QVERIFY(editor->SetPartialVariable());
    const TPatternRow& part = editor->PatternTable->Row(0);
    QCOMPARE(part.vId, 1);
    QCOMPARE(part.Type, 5);
    QCOMPARE(part.TypeName, QStringLiteral("𝟭 数値+1"));
    QCOMPARE(part.vName, QStringLiteral("連番"));
    QCOMPARE(editor->LabelPatternSample->text(), QStringLiteral("7."));
    QCOMPARE(editor->SelectedVariableId(), 1);

    editor->ControlListPartial->setFocus();
    editor->UpdateActions();
    QCOMPARE(editor->ActionVariableDel->isEnabled(), true);
    editor->ActionVariableDel->trigger();
    const TPatternRow& unlinked = editor->PatternTable->Row(0);
    QCOMPARE(unlinked.vId, 0);
    QCOMPARE(unlinked.Type, 4);
    QCOMPARE(unlinked.TypeName, QStringLiteral("📈 数値"));
    QCOMPARE(unlinked.vName, QString());
    QCOMPARE(unlinked.Data, QStringLiteral("7"));
    QCOMPARE(editor->Modified, true);
}

void TestPatternEdit::refusedLinksChangeNothing()
{
    TFormPatternEdit* editor = PatternEdit(1);
    // A text variable on a number part.
    editor->ControlListPartial->SetSelectedIndex(1);
    editor->ActionVariableDelExecute();
    m_db->Variables->SetCurrentRow(1);
    QVERIFY(!editor->SetPartialVariable());
    // A number variable on a part linked to a counter.
    InsertTemplate(*editor, NumberTemplate, -1);
    editor->ControlListPartial->SetSelectedIndex(4);
    m_db->Variables->SetCurrentRow(0);
    QVERIFY(editor->SetPartialVariable());
    m_db->Variables->SetCurrentRow(2);
    QVERIFY(!editor->SetPartialVariable());
    QCOMPARE(editor->PatternTable->Row(4).vId, 1);
    // Nothing on the source name.
    editor->ControlListPartial->SetSelectedIndex(3);
    m_db->Variables->SetCurrentRow(1);
    QVERIFY(!editor->SetPartialVariable());
    QCOMPARE(editor->PatternTable->Row(1).Type, 4);
    QCOMPARE(editor->PatternTable->Row(3).vId, 0);
}

void TestPatternEdit::applySavedPatternReplacesItsParts()
{
    QPointer<TFormPatternEdit> editor = PatternEdit(1);
    InsertTemplate(*editor, TextTemplate, 0);
    editor->UpdateActions();
    editor->SpeedButtonFinish->click();
    QVERIFY(MessageBoxSeam::Shown().isEmpty());
    QCOMPARE(Query(*m_db, "SELECT Sort, tId, vId, Data FROM PatternsTable WHERE rId = 1 ORDER BY Sort"),
             (QStringList {QStringLiteral("1 2 0 サンプル"), QStringLiteral("2 2 0 A"), QStringLiteral("3 3 1 NULL"),
                           QStringLiteral("4 6 0 NULL"), QStringLiteral("5 1 0 NULL")}));
    QCOMPARE(Query(*m_db, "SELECT Data FROM PatternsTable WHERE rId = 2"), QStringList {QStringLiteral("other")});
    QCOMPARE(m_db->Modified, true);
    QVERIFY(m_db->OpenEditors.All().empty());
    DeleteClosedEditors();
    QVERIFY(editor.isNull());
}

void TestPatternEdit::closeQuestion_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("unchanged: no question") << false << int(TModalResult::None) << true << QStringLiteral("2 3 6 1");
    QTest::newRow("yes saves") << true << int(TModalResult::Yes) << true << QStringLiteral("3 6 1");
    QTest::newRow("no drops") << true << int(TModalResult::No) << true << QStringLiteral("2 3 6 1");
    QTest::newRow("cancel stays") << true << int(TModalResult::Cancel) << false << QStringLiteral("2 3 6 1");
}

void TestPatternEdit::closeQuestion()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, stored);

    QPointer<TFormPatternEdit> editor = PatternEdit(1);
    if (change) {
        editor->ControlListPartial->setFocus();
        editor->ControlListPartial->SetSelectedIndex(0);
        editor->ActionPartialDeleteExecute();
        MessageBoxSeam::PushAnswer(TModalResult(answer));
    }
    QCOMPARE(editor->close(), closed);
    QCOMPARE(MessageBoxSeam::Shown().size(), change ? 1 : 0);
    QCOMPARE(Query(*m_db, "SELECT tId FROM PatternsTable WHERE rId = 1 ORDER BY Sort").join(u' '), stored);
    QCOMPARE(m_db->Modified, answer == int(TModalResult::Yes));
    DeleteClosedEditors();
    QCOMPARE(editor.isNull(), closed);
    if (!closed) {
        QCOMPARE(editor->PatternTable->rowCount(), 3);
        QCOMPARE(editor->Modified, true);
        QCOMPARE(m_db->OpenEditors.All().size(), size_t(1));
    }
}

void TestPatternEdit::failedSaveKeepsWindowAndWork()
{
    QPointer<TFormPatternEdit> editor = PatternNew();
    InsertTemplate(*editor, TextTemplate, -1);
    Exec(*m_db, "CREATE TEMP TRIGGER Refuse BEFORE INSERT ON PatternsTable BEGIN SELECT RAISE(ABORT, 'full'); END");

    MessageBoxSeam::PushAnswer(TModalResult::Yes);
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    QCOMPARE(editor->close(), false);
    QCOMPARE(MessageBoxSeam::Shown().size(), 2);
    QCOMPARE(MessageBoxSeam::Shown()[1].Kind, TMsgDlgType::Error);
    QCOMPARE(MessageBoxSeam::Shown()[1].Text, QStringLiteral("full"));
    // The busy pointer of the save went with the failure.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    DeleteClosedEditors();
    QVERIFY(!editor.isNull());
    QCOMPARE(editor->PatternTable->rowCount(), 1);
    QCOMPARE(editor->Modified, true);
    // The pattern row went back with the parts, so the editor still has a new pattern.
    QCOMPARE(editor->SelectedRenameId(), -1);
    QCOMPARE(Query(*m_db, "SELECT COUNT(*) FROM RenamesTable"), QStringList {QStringLiteral("2")});
    QCOMPARE(m_db->Modified, false);

    // Applied again once the store takes it, it adds one pattern.
    Exec(*m_db, "DROP TRIGGER Refuse");
    editor->ActionSaveExecute();
    QCOMPARE(Query(*m_db, "SELECT rId, Name FROM RenamesTable WHERE rId > 2"),
             QStringList {QStringLiteral("3 新規パターン")});
    DeleteClosedEditors();
    QVERIFY(editor.isNull());
}

void TestPatternEdit::emptyNameCaption()
{
    TFormPatternEdit* editor = PatternEdit(2);
    editor->EditRename->clear();
    QCOMPARE(editor->windowTitle(), QStringLiteral(" - パターン編集"));
    editor->ActionSaveExecute();
    QCOMPARE(Query(*m_db, "SELECT Name IS NULL, Name FROM RenamesTable WHERE rId = 2"),
             QStringList {QStringLiteral("0 ")});

    // Opened again, the empty name still gives the caption its suffix.
    DeleteClosedEditors();
    TFormPatternEdit* reopened = PatternEdit(2);
    QCOMPARE(reopened->windowTitle(), QStringLiteral(" - パターン編集"));
    QCOMPARE(reopened->Modified, false);
}

void TestPatternEdit::itemButtonsOnHoveredItem()
{
    TFormPatternEdit* editor = PatternEdit(1);
    editor->resize(714, 500);
    TItemList* list = editor->ControlListPartial;
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    const auto hover = [list](int row) {
        QTest::mouseMove(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
        return list->HotIndex();
    };
    QCOMPARE(hover(0), 0);
    QCOMPARE(list->ButtonShown(TPartItemDelegate::UnlinkButton, 0), false);
    QCOMPARE(list->ButtonShown(TPartItemDelegate::DeleteButton, 0), true);
    QCOMPARE(list->ButtonShown(TPartItemDelegate::DeleteButton, 1), false);
    QCOMPARE(hover(1), 1);
    QCOMPARE(list->ButtonShown(TPartItemDelegate::UnlinkButton, 1), true);

    // A click on the unlink button selects its item and unlinks it.
    const QRect item = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, TPartItemDelegate::UnlinkButtonRect(item).center());
    QCOMPARE(list->SelectedIndex(), 1);
    QCOMPARE(editor->PatternTable->Row(1).vId, 0);
    QCOMPARE(list->ButtonShown(TPartItemDelegate::UnlinkButton, 1), false);

    // The delete button deletes its item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, TPartItemDelegate::DeleteButtonRect(item).center());
    QCOMPARE(PartTemplates(*editor), (QList<qint64> {2, 6, 1}));
}

void TestPatternEdit::itemTextsReadable_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("state");
    // The linked number part ("1 数値+1" in grey), the date-time part whose grey "実行時日時"
    // stands for its value, and a template.
    const QList<std::tuple<const char*, const char*, int>> items {
        {"linked part", "ControlListPartial", 1},
        {"stand-in part", "ControlListPartial", 2},
        {"template", "ControlListTemplate", 0},
    };
    for (const auto& [what, list, row] : items) {
        for (const char* state :
             {"normal", "under the pointer", "selected", "drop mark", "selected under the drop mark"}) {
            // The template list takes no drops: it has no drop mark.
            if (QByteArray(list) == "ControlListTemplate" && QByteArray(state).endsWith("drop mark"))
                continue;
            QTest::addRow("%s, %s", what, state) << list << row << state;
        }
    }
}

// Every text an item draws, the grey ones among them, reads at 4.5:1 or better on every
// background the item takes.
void TestPatternEdit::itemTextsReadable()
{
    QFETCH(QString, list);
    QFETCH(int, row);
    QFETCH(QString, state);
    TFormPatternEdit* editor = PatternEdit(1);
    editor->resize(714, 500);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    auto* view = editor->findChild<TItemList*>(list);
    if (state == u"under the pointer")
        QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(row, 0)).center());
    if (state.endsWith(QStringLiteral("drop mark")))
        editor->DropIndex = row;
    const std::vector<TPaintedText> texts = PaintItem(view, row, state.startsWith(QStringLiteral("selected")));
    editor->DropIndex = -1;
    QVERIFY(texts.size() >= 3);
    VerifyReadable(texts);
}

// The template list's type names ("📄 元ファイル名" the widest) are drawn whole, and the
// template's name and sample stand right of them.
void TestPatternEdit::templateTypeNamesWhole()
{
    TFormPatternEdit* editor = PatternNew();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    TItemList* list = editor->ControlListTemplate;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QString typeName = editor->Templates->FieldValue(row, QStringLiteral("TypeName")).toString();
        // A text of several fonts is painted in pieces, one for each font.
        QString drawn;
        for (const TPaintedText& text : PaintItem(list, row, false))
            drawn += text.Text;
        QVERIFY2(drawn.startsWith(typeName), qPrintable(drawn));
    }
}

void TestPatternEdit::patternEditReusesOpenEditor()
{
    TFormPatternEdit* editor = PatternEdit(1);
    editor->EditRename->setText(QStringLiteral("changed"));
    QCOMPARE(PatternEdit(1), editor);
    QCOMPARE(editor->EditRename->text(), QStringLiteral("changed"));
    editor->showMinimized();
    QCOMPARE(PatternEdit(1), editor);
    QCOMPARE(editor->isMinimized(), false);
    QCOMPARE(m_db->OpenEditors.All().size(), size_t(1));

    TFormPatternEdit* other = PatternEdit(2);
    QVERIFY(other != editor);
    QCOMPARE(m_db->OpenEditors.All(), (std::vector<IPatternEditor*> {editor, other}));
}

void TestPatternEdit::twoNewEditorsSaveTwoPatterns()
{
    TFormPatternEdit* first = PatternNew();
    TFormPatternEdit* second = PatternNew();
    QVERIFY(first != second);
    QCOMPARE(m_db->OpenEditors.All(), (std::vector<IPatternEditor*> {first, second}));
    InsertTemplate(*first, TextTemplate, -1);
    first->EditRename->setText(QStringLiteral("一"));
    InsertTemplate(*second, SourceNameTemplate, -1);
    second->EditRename->setText(QStringLiteral("二"));
    second->ActionSaveExecute();
    first->ActionSaveExecute();
    QCOMPARE(Query(*m_db,
                   "SELECT R.rId, Name, tId FROM RenamesTable AS R JOIN PatternsTable AS P ON P.rId = R.rId "
                   "WHERE R.rId > 2 ORDER BY R.Sort"),
             (QStringList {QStringLiteral("3 二 1"), QStringLiteral("4 一 2")}));
    DeleteClosedEditors();
    QVERIFY(m_db->OpenEditors.All().empty());
}

QTEST_MAIN(TestPatternEdit)
#include "tst_patternedit.moc"
