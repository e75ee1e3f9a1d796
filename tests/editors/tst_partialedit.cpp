// The part value dialog and the file-name character check it shares with the variable dialog.
#include "Clock.h"
#include "FileNameCharacters.h"
#include "StoreErrors.h"
#include "TypeCodes.h"
#include "UnitPartialEdit.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

class TestPartialEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::SetNowForTesting({}); }

    void refusedCharactersAreExactlyTheFortyOne();
    void textCheck_data();
    void textCheck();
    void okStartsDisabledUntilFirstChange_data();
    void okStartsDisabledUntilFirstChange();
    void initialRefusedTextShowsErrorLine();
    void emptyDateTimeOpensOnRunTime();
    void specifiedDateTimeOpensWithPicker();
    void itemDateChoices_data();
    void itemDateChoices();
    void damagedDateTimeLeavesDialogUnprepared();
    void numberBoxKeepsToItsRange();
};

void TestPartialEdit::refusedCharactersAreExactlyTheFortyOne()
{
    QString refused;
    for (int code = 0; code <= 0xFFFF; ++code) {
        if (FileNameCharacters::IsRefused(QChar(code)))
            refused += QChar(code);
    }
    QCOMPARE(refused.size(), 41);
    QCOMPARE(refused.mid(32), QStringLiteral("\"*/:<>?\\|"));
    QCOMPARE(refused.at(31), QChar(0x1F));
}

void TestPartialEdit::textCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    QTest::newRow("slash") << QStringLiteral("a/b") << false;
    QTest::newRow("colon") << QStringLiteral("12:00") << false;
    QTest::newRow("question mark") << QStringLiteral("why?") << false;
    QTest::newRow("tab") << QStringLiteral("a\tb") << false;
    QTest::newRow("quote") << QStringLiteral("\"x\"") << false;
    QTest::newRow("bar") << QStringLiteral("a|b") << false;
    QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
    QTest::newRow("asterisk") << QStringLiteral("*") << false;
    QTest::newRow("angle brackets") << QStringLiteral("<b>") << false;
    QTest::newRow("control character") << QStringLiteral("a\x01z") << false;
    QTest::newRow("nul") << QString(QChar(0)) << false;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("spaces and dots") << QStringLiteral(" a. b .") << true;
    QTest::newRow("japanese and symbols") << QStringLiteral("写真＿２０２４・№１") << true;
    QTest::newRow("surrogate pair") << QStringLiteral("📅 𝟭") << true;
    QTest::newRow("fullwidth look-alikes") << QStringLiteral("／：？＊｜") << true;
}

// The dialog shows the error line and refuses OK exactly while the text fails; taking the
// character out again lets OK through.
void TestPartialEdit::textCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, passes);
    QCOMPARE(FileNameCharacters::Passes(text), passes);

    TFormPartialEdit form(nullptr);
    form.SetStringEdit(QStringLiteral("photo"));
    form.show();
    form.EditString->setText(text);
    QCOMPARE(form.ButtonOK->isEnabled(), passes);
    QCOMPARE(form.LabelError->isHidden(), passes);

    form.EditString->setText(QStringLiteral("plain"));
    QVERIFY(form.ButtonOK->isEnabled());
    QVERIFY(form.LabelError->isHidden());
}

void TestPartialEdit::okStartsDisabledUntilFirstChange_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("text") << TypeCodes::Text;
    QTest::newRow("number") << TypeCodes::Number;
    QTest::newRow("counter") << TypeCodes::Counter;
    QTest::newRow("date-time") << TypeCodes::DateTime;
}

// A valid prepared value does not make OK usable: Enter right after opening does nothing.
void TestPartialEdit::okStartsDisabledUntilFirstChange()
{
    QFETCH(int, type);
    TFormPartialEdit form(nullptr);
    switch (type) {
    case TypeCodes::Text:
        form.SetStringEdit(QStringLiteral("ok"));
        break;
    case TypeCodes::Number:
        form.SetIntegerEdit(7);
        break;
    case TypeCodes::Counter:
        form.SetCounterEdit(7);
        break;
    default:
        form.SetDateTimeEdit(QStringLiteral("2024/07/12 22:59:00"));
        break;
    }
    form.show();
    QVERIFY(!form.ButtonOK->isEnabled());
    QTest::keyClick(&form, Qt::Key_Return);
    QVERIFY(form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));

    switch (type) {
    case TypeCodes::Text:
        form.EditString->end(false);
        QTest::keyClicks(form.EditString, QStringLiteral("!"));
        QCOMPARE(form.ResultData(type), QStringLiteral("ok!"));
        break;
    case TypeCodes::Number:
    case TypeCodes::Counter:
        QTest::keyClick(form.EditInteger, Qt::Key_Up);
        QCOMPARE(form.ResultData(type), QStringLiteral("8"));
        break;
    default:
        form.EditDateTime->setDateTime(QDateTime(QDate(2024, 7, 13), QTime(0, 0)));
        QCOMPARE(form.ResultData(type), QStringLiteral("2024/07/13"));
        break;
    }
    QVERIFY(form.ButtonOK->isEnabled());
    QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

void TestPartialEdit::initialRefusedTextShowsErrorLine()
{
    TFormPartialEdit form(nullptr);
    form.SetStringEdit(QStringLiteral("a:b"));
    form.show();
    QVERIFY(!form.LabelError->isHidden());
    QVERIFY(!form.ButtonOK->isEnabled());
    QVERIFY(form.ComboBoxDateTime->isHidden());
    QVERIFY(form.EditInteger->isHidden());
}

// Without a value of its own the part means the time of the rename; picking "指定日時" offers
// the time at which the dialog was prepared, and picking "実行時日時" again empties the value.
void TestPartialEdit::emptyDateTimeOpensOnRunTime()
{
    Clock::SetNowForTesting([] { return QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)); });
    TFormPartialEdit form(nullptr);
    form.SetDateTimeEdit(QString());
    form.show();
    QCOMPARE(form.ComboBoxDateTime->currentIndex(), 0);
    QCOMPARE(form.ComboBoxDateTime->currentText(), QStringLiteral("実行時日時"));
    QVERIFY(form.EditDateTime->isHidden());
    QVERIFY(form.EditString->isHidden());
    QVERIFY(!form.ButtonOK->isEnabled());

    QTest::keyClick(form.ComboBoxDateTime, Qt::Key_Down);
    QCOMPARE(form.ComboBoxDateTime->currentText(), QStringLiteral("指定日時"));
    QVERIFY(!form.EditDateTime->isHidden());
    QVERIFY(form.ButtonOK->isEnabled());
    QCOMPARE(form.ResultData(TypeCodes::DateTime), QStringLiteral("2025/03/04 5:06:07"));

    QTest::keyClick(form.ComboBoxDateTime, Qt::Key_Up);
    QVERIFY(form.EditDateTime->isHidden());
    QVERIFY(form.ButtonOK->isEnabled());
    QCOMPARE(form.ResultData(TypeCodes::DateTime), QString());
}

void TestPartialEdit::specifiedDateTimeOpensWithPicker()
{
    TFormPartialEdit form(nullptr);
    form.SetDateTimeEdit(QStringLiteral("2024/7/2 9:05"));
    form.show();
    QCOMPARE(form.ComboBoxDateTime->currentIndex(), 1);
    QVERIFY(!form.EditDateTime->isHidden());
    QCOMPARE(form.EditDateTime->dateTime(), QDateTime(QDate(2024, 7, 2), QTime(9, 5)));
    QCOMPARE(form.ResultData(TypeCodes::DateTime), QStringLiteral("2024/07/02 9:05:00"));
}

void TestPartialEdit::itemDateChoices_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("choice");
    QTest::newRow("taken") << QStringLiteral("撮影日時") << QStringLiteral("撮影日時");
    QTest::newRow("modified") << QStringLiteral("更新日時") << QStringLiteral("更新日時");
}

// The item's own dates open on their choice without the picker and are written back as they
// are; the user reaches them from the other choices, and "指定日時" brings the picker back.
void TestPartialEdit::itemDateChoices()
{
    QFETCH(QString, data);
    QFETCH(QString, choice);
    Clock::SetNowForTesting([] { return QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)); });
    TFormPartialEdit form(nullptr);
    form.SetDateTimeEdit(data);
    form.show();
    QCOMPARE(form.ComboBoxDateTime->count(), 4);
    QCOMPARE(form.ComboBoxDateTime->currentText(), choice);
    QVERIFY(form.EditDateTime->isHidden());
    QVERIFY(!form.ButtonOK->isEnabled());
    QCOMPARE(form.ResultData(TypeCodes::DateTime), data);

    form.ComboBoxDateTime->setCurrentIndex(TFormPartialEdit::SpecifiedItem);
    QTest::keyClick(form.ComboBoxDateTime, Qt::Key_Down);
    QCOMPARE(form.ComboBoxDateTime->currentText(), QStringLiteral("撮影日時"));
    QVERIFY(form.EditDateTime->isHidden());
    QVERIFY(form.ButtonOK->isEnabled());
    QCOMPARE(form.ResultData(TypeCodes::DateTime), QStringLiteral("撮影日時"));
    QTest::keyClick(form.ComboBoxDateTime, Qt::Key_Down);
    QCOMPARE(form.ResultData(TypeCodes::DateTime), QStringLiteral("更新日時"));
    QTest::keyClick(form.ComboBoxDateTime, Qt::Key_Up);
    QTest::keyClick(form.ComboBoxDateTime, Qt::Key_Up);
    QCOMPARE(form.ComboBoxDateTime->currentText(), QStringLiteral("指定日時"));
    QVERIFY(!form.EditDateTime->isHidden());
    QCOMPARE(form.ResultData(TypeCodes::DateTime), QStringLiteral("2025/03/04 5:06:07"));
}

void TestPartialEdit::damagedDateTimeLeavesDialogUnprepared()
{
    TFormPartialEdit form(nullptr);
    try {
        form.SetDateTimeEdit(QStringLiteral("yesterday"));
        QFAIL("a damaged date-time must not be taken");
    } catch (const ConversionError& error) {
        QCOMPARE(error.Message, QStringLiteral("'yesterday' は日付または時刻ではありません"));
    }
    QVERIFY(form.ComboBoxDateTime->isHidden());
    QCOMPARE(form.ComboBoxDateTime->currentIndex(), 0);
}

// The number box holds 0..2147483647: values given outside go to the nearer bound; letters and
// digits that would pass the maximum are refused as they are typed.
void TestPartialEdit::numberBoxKeepsToItsRange()
{
    TFormPartialEdit form(nullptr);
    form.SetIntegerEdit(-5);
    QCOMPARE(form.EditInteger->value(), 0);
    form.SetIntegerEdit(2147483647);
    QCOMPARE(form.ResultData(TypeCodes::Number), QStringLiteral("2147483647"));
    form.show();

    form.EditInteger->selectAll();
    QTest::keyClicks(form.EditInteger, QStringLiteral("12ab"));
    QCOMPARE(form.EditInteger->text(), QStringLiteral("12"));
    QCOMPARE(form.EditInteger->value(), 12);

    form.EditInteger->selectAll();
    QTest::keyClicks(form.EditInteger, QStringLiteral("9999999999"));
    QCOMPARE(form.EditInteger->value(), 999999999);
}

QTEST_MAIN(TestPartialEdit)
#include "tst_partialedit.moc"
