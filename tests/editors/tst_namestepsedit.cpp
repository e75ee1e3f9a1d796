// The steps editor of a source-name part, driven by pointer and keys from the pattern editor,
// the extension choice of the pattern editor, and what both refuse.
#include "ExtensionOption.h"
#include "ItemList.h"
#include "MessageBox.h"
#include "NameSteps.h"
#include "PatternCommands.h"
#include "PatternTableModel.h"
#include "SqlExec.h"
#include "UnitData.h"
#include "UnitNameSteps.h"
#include "UnitPatternEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

void Exec(const TDataBase& db, const QString& statement)
{
    QSqlQuery query(db.Connection());
    ExecOrThrow(query, statement);
}

QString PartData(const TDataBase& db, int rId, int sort)
{
    QSqlQuery query(db.Connection());
    ExecOrThrow(query,
                QStringLiteral("SELECT Data FROM PatternsTable WHERE rId = %1 AND Sort = %2").arg(rId).arg(sort));
    return query.next() ? query.value(0).toString() : QStringLiteral("no part");
}

// Types text key by key; keys QTest cannot name (Japanese) come as their text alone.
void Type(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

void Click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Runs user on the steps editor as soon as it is shown modally; whatever user leaves open is
// cancelled, so a failed check never leaves the test waiting. ran tells that user ran.
void WhenStepsShown(std::function<void(TFormNameSteps&)> user, bool& ran)
{
    ran = false;
    QTimer::singleShot(0, [user, &ran] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* form = qobject_cast<TFormNameSteps*>(modal);
        if (form == nullptr) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        ran = true;
        user(*form);
        if (form->isVisible())
            form->reject();
    });
}

QStringList ListTexts(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

} // namespace

class TestNameStepsEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void addStepsSeeThemSaveAndReopen();
    void moveAndDeleteSteps();
    void badExpressionIsRefused();
    void pathologicalExpressionOnALongSample();
    void damagedStepsAreReportedAndKept();

private:
    TFormPatternEdit* OpenEditor();

    std::unique_ptr<TDataBase> m_db;
};

void TestNameStepsEdit::init()
{
    MessageBoxSeam::Clear();
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));

    Exec(*m_db, QStringLiteral("INSERT INTO RenamesTable (Name) VALUES ('写真')"));
    Exec(*m_db, QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 1, NULL, 0)"));
    Exec(*m_db, QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 2, 2, '_x', 0)"));
    m_db->SourceFileName = QStringLiteral("/p/IMG_Beach.JPG");
    m_db->RefreshTarvolinDB();
}

void TestNameStepsEdit::cleanup()
{
    QList<TFormPatternEdit*> editors;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<TFormPatternEdit*>(window))
            editors << editor;
    }
    qDeleteAll(editors);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    m_db.reset();
}

TFormPatternEdit* TestNameStepsEdit::OpenEditor()
{
    TFormPatternEdit* editor = PatternEdit(1);
    if (!QTest::qWaitForWindowExposed(editor))
        return nullptr;
    return editor;
}

void TestNameStepsEdit::addStepsSeeThemSaveAndReopen()
{
    TFormPatternEdit* editor = OpenEditor();
    QVERIFY(editor);
    QCOMPARE(editor->LabelPatternSample->text(), QStringLiteral("IMG_Beach_x.JPG"));

    bool ran = false;
    WhenStepsShown(
        [](TFormNameSteps& form) {
            QCOMPARE(form.EditSample->text(), QStringLiteral("IMG_Beach"));
            QCOMPARE(form.LabelResult->text(), QStringLiteral("IMG_Beach → IMG_Beach"));
            // 置換 is the first kind: added with the pointer, filled with the keys.
            Click(form.ButtonAdd);
            QCOMPARE(form.ListSteps->count(), 1);
            QCOMPARE(form.focusWidget(), form.EditFind);
            QTest::keyClicks(form.EditFind, QStringLiteral("IMG_"));
            Type(form.EditReplacement, QStringLiteral("写真_"));
            QCOMPARE(form.LabelResult->text(), QStringLiteral("IMG_Beach → 写真_Beach"));
            // Then 文字種, its second form (小文字) chosen with the keys.
            QTest::keyClick(form.ComboBoxKind, Qt::Key_Down);
            Click(form.ButtonAdd);
            QCOMPARE(form.focusWidget(), form.ComboBoxCharacters);
            QTest::keyClick(form.ComboBoxCharacters, Qt::Key_Down);
            QCOMPARE(ListTexts(*form.ListSteps),
                     (QStringList {QStringLiteral("1. 置換 IMG_→写真_"), QStringLiteral("2. 小文字")}));
            QCOMPARE(form.LabelResult->text(), QStringLiteral("IMG_Beach → 写真_beach"));
            // A name the user types is shown as well.
            form.EditSample->selectAll();
            QTest::keyClicks(form.EditSample, QStringLiteral("IMG_ABC"));
            QCOMPARE(form.LabelResult->text(), QStringLiteral("IMG_ABC → 写真_abc"));
            Click(form.ButtonOK);
        },
        ran);
    // A double-click on the source-name part opens its steps.
    QWidget* viewport = editor->ControlListPartial->viewport();
    const QPoint part = editor->ControlListPartial->visualRect(editor->PatternTable->index(0)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, part);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, part);
    QVERIFY(ran);
    QCOMPARE(editor->LabelPatternSample->text(), QStringLiteral("写真_beach_x.JPG"));
    QVERIFY(editor->Modified);

    // The extension in lower case, chosen with the keys.
    editor->ComboBoxExtension->setFocus();
    QTest::keyClick(editor->ComboBoxExtension, Qt::Key_Down);
    QCOMPARE(editor->LabelPatternSample->text(), QStringLiteral("写真_beach_x.jpg"));
    // The button follows its action when the window goes idle.
    editor->UpdateActions();
    Click(editor->SpeedButtonFinish);
    QVERIFY(!editor->isVisible());

    QCOMPARE(PartData(*m_db, 1, 1), QStringLiteral("tarvolin-steps 1\nreplace\t\tIMG_\t写真_\ncharacters\tlower"));
    QCOMPARE(m_db->ReadExtensionOption(1), ExtensionOptions::FromStored(1, {}));
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("写真_beach_x.jpg"));

    // Opened again, the editor shows the option and the steps; Enter opens them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    editor = OpenEditor();
    QVERIFY(editor);
    QCOMPARE(editor->ComboBoxExtension->currentText(), QStringLiteral("小文字"));
    QCOMPARE(editor->LabelPatternSample->text(), QStringLiteral("写真_beach_x.jpg"));
    editor->ControlListPartial->setFocus();
    editor->ControlListPartial->SetSelectedIndex(0);
    WhenStepsShown(
        [](TFormNameSteps& form) {
            QCOMPARE(ListTexts(*form.ListSteps),
                     (QStringList {QStringLiteral("1. 置換 IMG_→写真_"), QStringLiteral("2. 小文字")}));
            QCOMPARE(form.ListSteps->currentRow(), 0);
            QCOMPARE(form.EditFind->text(), QStringLiteral("IMG_"));
            QCOMPARE(form.LabelResult->text(), QStringLiteral("IMG_Beach → 写真_beach"));
        },
        ran);
    QTest::keyClick(editor->ControlListPartial, Qt::Key_Return);
    QVERIFY(ran);
    QVERIFY(!editor->Modified);

    // "指定" with an empty text removes the extension; "そのまま" stores no option at all.
    editor->ComboBoxExtension->setCurrentIndex(TFormPatternEdit::GivenItem);
    Q_EMIT editor->ComboBoxExtension->activated(TFormPatternEdit::GivenItem);
    QVERIFY(editor->EditExtension->isEnabled());
    QCOMPARE(editor->LabelPatternSample->text(), QStringLiteral("写真_beach_x"));
    QTest::keyClicks(editor->EditExtension, QStringLiteral("jpeg"));
    QCOMPARE(editor->LabelPatternSample->text(), QStringLiteral("写真_beach_x.jpeg"));
    editor->ComboBoxExtension->setCurrentIndex(TFormPatternEdit::KeepItem);
    Q_EMIT editor->ComboBoxExtension->activated(TFormPatternEdit::KeepItem);
    editor->ActionSaveExecute();
    QSqlQuery rows(m_db->Connection());
    QVERIFY(rows.exec(QStringLiteral("SELECT COUNT(*) FROM ExtensionsTable")) && rows.next());
    QCOMPARE(rows.value(0).toInt(), 0);
}

void TestNameStepsEdit::moveAndDeleteSteps()
{
    TFormNameSteps form(nullptr);
    TNameStep nfc;
    nfc.Kind = TNameStep::TKind::Normalize;
    TNameStep upper;
    upper.Kind = TNameStep::TKind::Characters;
    form.SetSteps({nfc, upper});
    form.SetSampleName(QStringLiteral("abc"));
    form.show();
    QVERIFY(!form.ButtonUp->isEnabled());
    Click(form.ButtonDown);
    QCOMPARE(ListTexts(*form.ListSteps), (QStringList {QStringLiteral("1. 大文字"), QStringLiteral("2. NFC正規化")}));
    QCOMPARE(form.ListSteps->currentRow(), 1);
    QVERIFY(!form.ButtonDown->isEnabled());
    // A cut added after the first step, its count changed with the keys.
    form.ListSteps->setCurrentRow(0);
    form.ComboBoxKind->setCurrentIndex(TFormNameSteps::CutItem);
    Click(form.ButtonAdd);
    QCOMPARE(form.ListSteps->currentRow(), 1);
    QCOMPARE(form.LabelResult->text(), QStringLiteral("abc → ABC"));
    form.EditCount->setFocus();
    QTest::keyClick(form.EditCount, Qt::Key_Down);
    QTest::keyClick(form.EditCount, Qt::Key_Down);
    QCOMPARE(form.LabelResult->text(), QStringLiteral("abc → AB"));
    form.ComboBoxCut->setCurrentIndex(TFormNameSteps::RemoveEndItem);
    QVERIFY(!form.EditPosition->isEnabled());
    QCOMPARE(form.LabelResult->text(), QStringLiteral("abc → A"));
    Click(form.ButtonDelete);
    Click(form.ButtonDelete);
    Click(form.ButtonDelete);
    QCOMPARE(form.ListSteps->count(), 0);
    QVERIFY(!form.ButtonDelete->isEnabled());
    QVERIFY(form.Steps().empty());
    QCOMPARE(form.LabelResult->text(), QStringLiteral("abc → abc"));
}

void TestNameStepsEdit::badExpressionIsRefused()
{
    TFormNameSteps form(nullptr);
    form.SetSampleName(QStringLiteral("20240712"));
    form.show();
    Click(form.ButtonAdd);
    // On the box itself: the check box spans the page, its text only part of it.
    QTest::mouseClick(form.CheckBoxRegex, Qt::LeftButton, Qt::NoModifier, QPoint(6, form.CheckBoxRegex->height() / 2));
    QVERIFY(form.CheckBoxRegex->isChecked());
    QTest::keyClicks(form.EditFind, QStringLiteral("(\\d{4}"));
    QCOMPARE(form.LabelError->text(),
             QStringLiteral("1 番目の手順の正規表現が正しくありません: missing closing parenthesis（7 文字目）"));
    QVERIFY(form.LabelError->isVisible());
    QVERIFY(!form.ButtonOK->isEnabled());
    // Enter does not take the refused steps either.
    QTest::keyClick(form.EditFind, Qt::Key_Return);
    QVERIFY(form.isVisible());

    QTest::keyClicks(form.EditFind, QStringLiteral(")(\\d\\d)"));
    Type(form.EditReplacement, QStringLiteral("\\2月\\1年"));
    QVERIFY(form.ButtonOK->isEnabled());
    QVERIFY(!form.LabelError->isVisible());
    QCOMPARE(form.LabelResult->text(), QStringLiteral("20240712 → 07月2024年12"));
}

void TestNameStepsEdit::pathologicalExpressionOnALongSample()
{
    TFormNameSteps form(nullptr);
    TNameStep nested;
    nested.Regex = true;
    nested.Find = QStringLiteral("(a+)+$");
    form.SetSteps({nested});
    // Every key typed composes the sample again: each gives up at the bound rather than
    // holding the window.
    form.SetSampleName(QString(4000, u'a') + u'!');
    QCOMPARE(form.LabelResult->text().section(QStringLiteral(" → "), 1),
             QStringLiteral("正規表現 '(a+)+$' の照合が上限を超えたため中止しました"));
    QVERIFY(form.ButtonOK->isEnabled());
}

void TestNameStepsEdit::damagedStepsAreReportedAndKept()
{
    Exec(*m_db,
         QStringLiteral("UPDATE PatternsTable SET Data = 'tarvolin-steps 1' || char(10) || 'sparkle' "
                        "WHERE rId = 1 AND Sort = 1"));
    TFormPatternEdit* editor = OpenEditor();
    QVERIFY(editor);
    const QString reason = QStringLiteral("元ファイル名の加工手順 'sparkle' はこのバージョンでは使えません");
    QCOMPARE(editor->LabelPatternSample->text(), reason + QStringLiteral("_x.JPG"));
    editor->ControlListPartial->setFocus();
    editor->ControlListPartial->SetSelectedIndex(0);
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    bool ran = false;
    WhenStepsShown([](TFormNameSteps&) {}, ran);
    editor->ActionPartialEditExecute();
    QVERIFY(!ran);
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QCOMPARE(MessageBoxSeam::Shown()[0].Kind, TMsgDlgType::Error);
    QVERIFY(MessageBoxSeam::Shown()[0].Text.contains(reason));
    QCOMPARE(editor->PatternTable->Row(0).Data, QStringLiteral("tarvolin-steps 1\nsparkle"));
    QVERIFY(!editor->Modified);
}

QTEST_MAIN(TestNameStepsEdit)
#include "tst_namestepsedit.moc"
