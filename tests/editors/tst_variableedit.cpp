// The variable dialog and the two store operations that show it.
#include "MessageBox.h"
#include "SqlExec.h"
#include "UnitData.h"
#include "UnitVariableEdit.h"
#include "VariableCommands.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <functional>

namespace {

// The counter lives as long as the program, so data rows of one test get different names as well:
// variableedit-1, variableedit-2 and so on.
QString UniqueConnectionName()
{
    static int count = 0;
    return QStringLiteral("variableedit-%1").arg(++count);
}

// Every variable as "vId|Sort|Name|Type|Data", Data quoted so that NULL and '' differ.
QStringList Rows(TDataBase& db)
{
    QSqlQuery query(db.Connection());
    // Sorted by position, so the order of the list is part of what is compared. The column loop
    // below runs over these five fields; a field added here needs the bound changed too.
    ExecOrThrow(query, QStringLiteral("SELECT vId, Sort, Name, Type, quote(Data) FROM VariablesTable ORDER BY Sort"));
    QStringList rows;
    while (query.next()) {
        QStringList fields;
        for (int column = 0; column < 5; ++column)
            fields << query.value(column).toString();
        rows << fields.join(u'|');
    }
    return rows;
}

void Exec(TDataBase& db, const QString& statement)
{
    QSqlQuery query(db.Connection());
    ExecOrThrow(query, statement);
}

// Adds the variable "v" with a value as a project file may hold it.
void InsertVariable(TDataBase& db, int type, const QString& data)
{
    // The value is bound, not written into the statement, so quotes in it need no escaping and an
    // empty string arrives as '' and not as NULL. The data rows below depend on that difference.
    QSqlQuery insert(db.Connection());
    insert.prepare(QStringLiteral("INSERT INTO VariablesTable(Name, Type, Data) VALUES ('v', :Type, :Data)"));
    insert.bindValue(QStringLiteral(":Type"), type);
    insert.bindValue(QStringLiteral(":Data"), data);
    ExecOrThrow(insert);
}

// Runs user on the variable dialog as soon as it is shown modally. Whatever user leaves
// open is cancelled, so a failed check never leaves the test waiting on the dialog.
void WhenShown(QWidget* owner, std::function<void(TFormVariableEdit&)> user)
{
    // Call this before the operation that opens the dialog. That operation blocks in the dialog's
    // own event loop, and the zero timer fires there. Owner and user are captured by value because
    // this function has returned by then.
    QTimer::singleShot(0, [owner, user] {
        QWidget* modal = QApplication::activeModalWidget();
        // The cast gives null both when nothing is modal and when some other dialog is. The latter
        // is rejected after the failure is recorded, since its event loop would otherwise keep the
        // test waiting.
        auto* form = qobject_cast<TFormVariableEdit*>(modal);
        if (form == nullptr) {
            QTest::qFail("the variable dialog is not shown", __FILE__, __LINE__);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        QCOMPARE(form->parentWidget(), owner);
        // A check that fails inside user returns from that function only, so control comes back
        // here and the dialog can still be closed.
        user(*form);
        if (form->isVisible())
            form->reject();
    });
}

// Picks a type item the way the user does, through the keyboard.
void PickType(TFormVariableEdit& form, int item)
{
    // Starting one item before the target means the key press makes a real change even if the
    // target was already chosen. For item 0 the start is -1, no choice, and Down goes to the first
    // item. The key also makes the combo box report a user's choice, which setCurrentIndex() alone
    // does not.
    form.ComboBoxType->setCurrentIndex(item - 1);
    QTest::keyClick(form.ComboBoxType, Qt::Key_Down);
    QCOMPARE(form.ComboBoxType->currentIndex(), item);
}

// Replaces the whole text as typing over a selection does.
void ReplaceText(QLineEdit* edit, const QString& text)
{
    // insert() removes the selection first, so an empty text simply clears the field.
    edit->selectAll();
    edit->insert(text);
}

QString SelectedNumberText(const TFormVariableEdit& form)
{
    // A spin box keeps its text in an inner line edit, which is the place to ask what is selected.
    return form.EditInteger->findChild<QLineEdit*>()->selectedText();
}

// The one value control that shows, by name.
QString ShownValueControl(const TFormVariableEdit& form)
{
    // Asks isHidden() and not isVisible(), so the answer depends on what the form has hidden and
    // not on whether its window is on the screen. Should controls of two types show at once, both
    // names come out, joined by a comma, and the comparison fails.
    QStringList shown;
    if (!form.EditString->isHidden())
        shown << QStringLiteral("EditString");
    // The date-time choice box stays in view next to the date field, so the field is asked first
    // and the box is named only when it stands alone. "EditDateTime" thus means a date of its own,
    // "ComboBoxDateTime" one of the other choices.
    if (!form.EditDateTime->isHidden())
        shown << QStringLiteral("EditDateTime");
    else if (!form.ComboBoxDateTime->isHidden())
        shown << QStringLiteral("ComboBoxDateTime");
    if (!form.EditInteger->isHidden())
        shown << QStringLiteral("EditInteger");
    return shown.join(u',');
}

} // namespace

// Each test sets up rows by SQL, queues what the user will do with WhenShown(), calls the blocking
// store operation and then compares the stored rows. Checks on the open dialog belong in the
// queued function; checks on the result come after the call.
class TestVariableEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newVariableWaitsForAType();
    void newVariableByType_data();
    void newVariableByType();
    void typeChangeKeepsTypedValues();
    void newDateTimeVariableOfTheItem();
    void refusedTextBlocksOkUntilCorrected();
    void editCounterOpensOnItsNumber();
    void editWritesNameAndValue_data();
    void editWritesNameAndValue();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void damagedValueIsReported_data();
    void damagedValueIsReported();
    void unknownVariableOpensNothing();

private:
    std::unique_ptr<TDataBase> m_db;
    std::unique_ptr<QWidget> m_owner;
};

void TestVariableEdit::init()
{
    m_db = std::make_unique<TDataBase>(UniqueConnectionName());
    // VariableNew() and VariableEdit() are given no store; they work on the global DataBase.
    // Constructing the store has to set it, or the tests would be looking at another store than
    // the operations.
    QCOMPARE(DataBase, m_db.get());
    m_owner = std::make_unique<QWidget>();
    // The shown messages and prepared answers are shared by the whole program, so they are emptied
    // on both sides of each test.
    MessageBoxSeam::Clear();
}

void TestVariableEdit::cleanup()
{
    // The owner goes first: a dialog still parented to it is destroyed while the store exists.
    m_owner.reset();
    m_db.reset();
    MessageBoxSeam::Clear();
}

void TestVariableEdit::newVariableWaitsForAType()
{
    WhenShown(m_owner.get(), [](TFormVariableEdit& form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("変数編集"));
        QCOMPARE(form.EditName->text(), QStringLiteral("変数名"));
        // The suggested name is selected, so the user's first key replaces it.
        QCOMPARE(form.EditName->selectedText(), QStringLiteral("変数名"));
        QCOMPARE(form.ComboBoxType->currentIndex(), -1);
        // Type code 0 means that no type is chosen; the real codes start at 2.
        QCOMPARE(form.GetTypeCode(), 0);
        QVERIFY(form.ComboBoxType->isEnabled());
        QVERIFY(form.LabelValue->isHidden());
        QCOMPARE(ShownValueControl(form), QString());
        QVERIFY(!form.ButtonOK->isEnabled());
        // Return must not get round the disabled OK button: the dialog has to stay open with
        // nothing stored.
        QTest::keyClick(&form, Qt::Key_Return);
        QVERIFY(form.isVisible());

        PickType(form, 0);
        QVERIFY(form.ButtonOK->isEnabled());
        QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
    });
    // Returns only after the dialog has closed, so the store can be read right after it.
    VariableNew(m_owner.get());
    QCOMPARE(Rows(*m_db), QStringList {QStringLiteral("1|1|変数名|2|'値'")});
    QVERIFY(m_db->Modified);
    // The dialog must be destroyed and not just hidden, or each use would leave one more child on
    // the owner.
    QVERIFY(m_owner->findChildren<TFormVariableEdit*>().isEmpty());
}

void TestVariableEdit::newVariableByType_data()
{
    // The stored type code is the item's index plus 2: item 0 is stored as 2, item 3 as 5. The
    // fresh date-time is a fixed moment and not the current time, which is why it can be written
    // here literally.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("row");
    QTest::newRow("text") << 0 << "EditString"
                          << "1|1|変数名|2|'値'";
    QTest::newRow("date-time") << 1 << "EditDateTime"
                               << "1|1|変数名|3|'2024/07/12 22:59:00'";
    QTest::newRow("number") << 2 << "EditInteger"
                            << "1|1|変数名|4|'0'";
    QTest::newRow("counter") << 3 << "EditInteger"
                             << "1|1|変数名|5|'0'";
}

// Each type shows its own control with the fresh value and stores it in its own form; the
// value label's accelerator follows the control.
void TestVariableEdit::newVariableByType()
{
    QFETCH(int, item);
    QFETCH(QString, control);
    QFETCH(QString, row);
    // Capturing by reference works here because the dialog runs inside VariableNew(), while the
    // fetched values are still in scope.
    WhenShown(m_owner.get(), [&](TFormVariableEdit& form) {
        PickType(form, item);
        QCOMPARE(ShownValueControl(form), control);
        QVERIFY(!form.LabelValue->isHidden());
        // The label's accelerator moves the focus to its buddy; on a hidden control it would do
        // nothing.
        QVERIFY(!form.LabelValue->buddy()->isHidden());
        QTest::keyClick(&form, Qt::Key_Return);
    });
    VariableNew(m_owner.get());
    QCOMPARE(Rows(*m_db), QStringList {row});
}

void TestVariableEdit::typeChangeKeepsTypedValues()
{
    // A variable that is already there shows that the new one gets the next id and position, 2 and
    // 2, and that the old row stays as it was.
    Exec(*m_db, QStringLiteral("INSERT INTO VariablesTable(Name, Type, Data) VALUES ('first', 4, '1')"));
    WhenShown(m_owner.get(), [](TFormVariableEdit& form) {
        PickType(form, 0);
        ReplaceText(form.EditString, QStringLiteral("abc"));
        PickType(form, 2);
        // The text typed before does not carry over: the number field still has its own fresh
        // value.
        QCOMPARE(form.EditInteger->value(), 0);
        form.EditInteger->selectAll();
        QTest::keyClicks(form.EditInteger, QStringLiteral("42"));
        PickType(form, 0);
        QCOMPARE(form.EditString->text(), QStringLiteral("abc"));
        // Number and counter use the same field, so the 42 typed under the number type is there
        // for the counter. Only the value of the type chosen at the end is stored; "abc" is
        // dropped.
        PickType(form, 3);
        QCOMPARE(form.EditInteger->value(), 42);
        ReplaceText(form.EditName, QStringLiteral("連番"));
        QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
    });
    VariableNew(m_owner.get());
    QCOMPARE(Rows(*m_db), (QStringList {QStringLiteral("1|1|first|4|'1'"), QStringLiteral("2|2|連番|5|'42'")}));
}

// A new date-time variable starts on its own date; the user picks "撮影日時" instead, and the
// choice survives a change of type and back.
void TestVariableEdit::newDateTimeVariableOfTheItem()
{
    WhenShown(m_owner.get(), [](TFormVariableEdit& form) {
        PickType(form, 1);
        QCOMPARE(form.ComboBoxDateTime->currentText(), QStringLiteral("指定日時"));
        QVERIFY(!form.EditDateTime->isHidden());
        // One step down leaves the own date, so the date field disappears and the choice box
        // remains alone.
        QTest::keyClick(form.ComboBoxDateTime, Qt::Key_Down);
        QCOMPARE(form.ComboBoxDateTime->currentText(), QStringLiteral("撮影日時"));
        QCOMPARE(ShownValueControl(form), QStringLiteral("ComboBoxDateTime"));
        PickType(form, 2);
        PickType(form, 1);
        QCOMPARE(form.ComboBoxDateTime->currentText(), QStringLiteral("撮影日時"));
        QCOMPARE(ShownValueControl(form), QStringLiteral("ComboBoxDateTime"));
        QTest::keyClick(&form, Qt::Key_Return);
    });
    VariableNew(m_owner.get());
    // The choice is stored as its own text in the value column, where an own date would be stored
    // as digits.
    QCOMPARE(Rows(*m_db), QStringList {QStringLiteral("1|1|変数名|3|'撮影日時'")});
}

// The error line follows the text only: under another type it stays, and so does the block
// on OK, until the text itself is corrected. An empty text is a valid value.
void TestVariableEdit::refusedTextBlocksOkUntilCorrected()
{
    WhenShown(m_owner.get(), [](TFormVariableEdit& form) {
        PickType(form, 0);
        // The slash separates folders in a path, so it cannot be part of a name.
        ReplaceText(form.EditString, QStringLiteral("a/b"));
        QVERIFY(!form.LabelError->isHidden());
        QCOMPARE(form.LabelError->text(), QStringLiteral("フォルダ名やファイル名として使用できない文字があります。"));
        QVERIFY(!form.ButtonOK->isEnabled());

        // The number itself is fine, yet OK stays blocked: the block belongs to the text field and
        // not to the chosen type.
        PickType(form, 2);
        QVERIFY(!form.LabelError->isHidden());
        QVERIFY(!form.ButtonOK->isEnabled());
        PickType(form, 0);
        QVERIFY(!form.LabelError->isHidden());

        ReplaceText(form.EditString, QString());
        QVERIFY(form.LabelError->isHidden());
        QVERIFY(form.ButtonOK->isEnabled());
        QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
    });
    VariableNew(m_owner.get());
    // Empty text is stored as '' and not as NULL; only the date-time type uses NULL, for the time
    // of the run.
    QCOMPARE(Rows(*m_db), QStringList {QStringLiteral("1|1|変数名|2|''")});
}

void TestVariableEdit::editCounterOpensOnItsNumber()
{
    Exec(*m_db, QStringLiteral("INSERT INTO VariablesTable(Name, Type, Data) VALUES ('連番', 5, '7')"));
    WhenShown(m_owner.get(), [](TFormVariableEdit& form) {
        QCOMPARE(form.ComboBoxType->currentIndex(), 3);
        QCOMPARE(form.GetTypeCode(), 5);
        // The type of an existing variable is fixed. Parts may already be linked to it, and a link
        // depends on the type.
        QVERIFY(!form.ComboBoxType->isEnabled());
        QVERIFY(!form.LabelType->isEnabled());
        QCOMPARE(ShownValueControl(form), QStringLiteral("EditInteger"));
        QCOMPARE(form.LabelValue->buddy(), form.EditInteger);
        // The number is selected as the dialog opens, so typing replaces it at once.
        QCOMPARE(SelectedNumberText(form), QStringLiteral("7"));
        QVERIFY(form.ButtonOK->isEnabled());

        // An empty name blocks OK even though the value is valid; any new name lifts the block
        // again.
        ReplaceText(form.EditName, QString());
        QVERIFY(!form.ButtonOK->isEnabled());
        ReplaceText(form.EditName, QStringLiteral("次の番号"));
        QVERIFY(form.ButtonOK->isEnabled());
        // One step up takes the spin box from 7 to 8, so name and value change in the same save.
        QTest::keyClick(form.EditInteger, Qt::Key_Up);
        QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
    });
    VariableEdit(m_owner.get(), 1);
    QCOMPARE(Rows(*m_db), QStringList {QStringLiteral("1|1|次の番号|5|'8'")});
    QVERIFY(m_db->Modified);
}

void TestVariableEdit::editWritesNameAndValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("row");
    QTest::newRow("text") << 2 << "写真 2024"
                          << "EditString"
                          << "1|1|v|2|'写真 2024'";
    // Month, day and hour are padded to two digits and the missing seconds are added: 2024/7/2
    // 9:05 becomes 2024/07/02 9:05:00, the hour staying without a leading zero.
    QTest::newRow("date-time, short form") << 3 << "2024/7/2 9:05"
                                           << "EditDateTime"
                                           << "1|1|v|3|'2024/07/02 9:05:00'";
    // The ISO form is read too. A time of exactly midnight is left out when the value is written,
    // so only the date remains.
    QTest::newRow("date-time, midnight") << 3 << "2024-07-02T00:00:00"
                                         << "EditDateTime"
                                         << "1|1|v|3|'2024/07/02'";
    QTest::newRow("date-time, taken") << 3 << "撮影日時"
                                      << "ComboBoxDateTime"
                                      << "1|1|v|3|'撮影日時'";
    QTest::newRow("date-time, modified") << 3 << "更新日時"
                                         << "ComboBoxDateTime"
                                         << "1|1|v|3|'更新日時'";
    // An empty date-time means the time of the run. It goes in as '' and comes back as NULL, the
    // one form in which the dialog writes it.
    QTest::newRow("date-time, run time") << 3 << ""
                                         << "ComboBoxDateTime"
                                         << "1|1|v|3|NULL";
    QTest::newRow("number") << 4 << "123"
                            << "EditInteger"
                            << "1|1|v|4|'123'";
    // The box starts at 0, so -5 is shown as 0, and OK stores what is shown.
    QTest::newRow("number below the box's range") << 4 << "-5"
                                                  << "EditInteger"
                                                  << "1|1|v|4|'0'";
    // The largest 32-bit signed integer has to pass through the box unchanged.
    QTest::newRow("counter") << 5 << "2147483647"
                             << "EditInteger"
                             << "1|1|v|5|'2147483647'";
}

// OK without a change writes the value back in the stored form of its type.
void TestVariableEdit::editWritesNameAndValue()
{
    QFETCH(int, type);
    QFETCH(QString, data);
    QFETCH(QString, control);
    QFETCH(QString, row);
    InsertVariable(*m_db, type, data);

    WhenShown(m_owner.get(), [&](TFormVariableEdit& form) {
        QCOMPARE(ShownValueControl(form), control);
        QCOMPARE(form.GetTypeCode(), type);
        QTest::keyClick(&form, Qt::Key_Return);
    });
    VariableEdit(m_owner.get(), 1);
    QCOMPARE(Rows(*m_db), QStringList {row});
    // OK marks the store as modified even when the value written is the one that was there, as
    // with the number 123.
    QVERIFY(m_db->Modified);
}

void TestVariableEdit::cancelChangesNothing_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("escape");
    QTest::newRow("new, cancel button") << false << false;
    QTest::newRow("new, Esc") << false << true;
    QTest::newRow("edit, cancel button") << true << false;
    QTest::newRow("edit, Esc") << true << true;
}

void TestVariableEdit::cancelChangesNothing()
{
    QFETCH(bool, edit);
    QFETCH(bool, escape);
    Exec(*m_db, QStringLiteral("INSERT INTO VariablesTable(Name, Type, Data) VALUES ('v', 2, 'old')"));
    WhenShown(m_owner.get(), [escape](TFormVariableEdit& form) {
        // Only a new variable can choose its type. An existing one is of type 2 here, so in both
        // cases the text field is the one in use below.
        if (form.ComboBoxType->isEnabled())
            PickType(form, 0);
        ReplaceText(form.EditName, QStringLiteral("changed"));
        ReplaceText(form.EditString, QStringLiteral("changed"));
        // Both fields hold acceptable input, so it is the cancelling alone that keeps it out of
        // the store.
        QVERIFY(form.ButtonOK->isEnabled());
        if (escape)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            QTest::mouseClick(form.ButtonCancel, Qt::LeftButton);
        // Checked here because WhenShown() would close a dialog left open and so hide a key or
        // button that did nothing.
        QVERIFY(!form.isVisible());
    });
    if (edit)
        VariableEdit(m_owner.get(), 1);
    else
        VariableNew(m_owner.get());
    QCOMPARE(Rows(*m_db), QStringList {QStringLiteral("1|1|v|2|'old'")});
    // The setup row went in by plain SQL, which does not set the flag, so a true value could only
    // come from the cancelled operation.
    QVERIFY(!m_db->Modified);
    QVERIFY(m_owner->findChildren<TFormVariableEdit*>().isEmpty());
}

void TestVariableEdit::damagedValueIsReported_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("message");
    QTest::newRow("date-time") << 3 << "yesterday"
                               << "'yesterday' は日付または時刻ではありません";
    QTest::newRow("number") << 4 << "12abc"
                            << "'12abc' は Integer 型の値として有効な整数値ではありません";
    // An empty counter is an error and is not read as 0, whereas an empty date-time is a valid
    // value.
    QTest::newRow("counter") << 5 << ""
                             << "'' は Integer 型の値として有効な整数値ではありません";
}

// A value from a damaged project file is shown through the error report before any dialog
// appears, and nothing changes.
void TestVariableEdit::damagedValueIsReported()
{
    QFETCH(int, type);
    QFETCH(QString, data);
    QFETCH(QString, message);
    InsertVariable(*m_db, type, data);
    const QStringList before = Rows(*m_db);

    // The answer has to be queued before the call, which shows the report while it runs. No
    // WhenShown() is needed, as the variable dialog must not appear.
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    VariableEdit(m_owner.get(), 1);
    // Exactly one report: the same damage must not be told twice.
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QCOMPARE(MessageBoxSeam::Shown().first().Text, message);
    QCOMPARE(MessageBoxSeam::Shown().first().Kind, TMsgDlgType::Error);
    QCOMPARE(Rows(*m_db), before);
    QVERIFY(!m_db->Modified);
    QVERIFY(m_owner->findChildren<TFormVariableEdit*>().isEmpty());
}

void TestVariableEdit::unknownVariableOpensNothing()
{
    // An id without a row ends quietly, with no dialog and no report. No user and no answer are
    // prepared, so either of them appearing counts as a failure.
    VariableEdit(m_owner.get(), 99);
    QVERIFY(MessageBoxSeam::Shown().isEmpty());
    QVERIFY(m_owner->findChildren<TFormVariableEdit*>().isEmpty());
    QVERIFY(!m_db->Modified);
}

// Widgets need a QApplication, which this macro creates when Qt Widgets is linked.
QTEST_MAIN(TestVariableEdit)
#include "tst_variableedit.moc"
