#include "BusyCursor.h"
#include "MessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(TMsgDlgButtons)
Q_DECLARE_METATYPE(TMsgDlgBtn)
Q_DECLARE_METATYPE(TModalResult)

namespace {

const TMsgDlgButtons YesNo = TMsgDlgBtn::Yes | TMsgDlgBtn::No;
const TMsgDlgButtons YesNoCancel = TMsgDlgBtn::Yes | TMsgDlgBtn::No | TMsgDlgBtn::Cancel;
const TMsgDlgButtons OKCancel = TMsgDlgBtn::OK | TMsgDlgBtn::Cancel;
const TMsgDlgButtons OKOnly = TMsgDlgBtn::OK;

// The push buttons of a shown box, left to right.
QList<QPushButton*> ButtonsLeftToRight(const TMessageBox& box)
{
    QList<QPushButton*> buttons = box.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>();
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(), [](QPushButton* b) { return !b->isVisible(); }),
                  buttons.end());
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    return buttons;
}

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        MessageBoxSeam::Clear();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TMessageBox*>(widget))
                delete widget;
    }

    void buttonsOrderAndCaptions_data()
    {
        QTest::addColumn<TMsgDlgButtons>("buttons");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("Yes/No") << YesNo << QStringList {"はい(&Y)", "いいえ(&N)"};
        QTest::newRow("Yes/No/Cancel") << YesNoCancel << QStringList {"はい(&Y)", "いいえ(&N)", "キャンセル"};
        QTest::newRow("OK/Cancel") << OKCancel << QStringList {"OK", "キャンセル"};
        QTest::newRow("OK") << OKOnly << QStringList {"OK"};
        QTest::newRow("all four") << (YesNoCancel | TMsgDlgBtn::OK)
                                  << QStringList {"はい(&Y)", "いいえ(&N)", "OK", "キャンセル"};
    }
    void buttonsOrderAndCaptions()
    {
        QFETCH(TMsgDlgButtons, buttons);
        QFETCH(QStringList, captions);
        TMessageBox box(nullptr, QStringLiteral("テキスト"), TMsgDlgType::Confirmation, buttons,
                        MessageButtonsInOrder(buttons).first());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QStringList shown;
        for (QPushButton* button : ButtonsLeftToRight(box))
            shown.append(button->text());
        QCOMPARE(shown, captions);
        // The row is centred under the text.
        const QList<QPushButton*> row = ButtonsLeftToRight(box);
        const int left = row.first()->mapTo(&box, QPoint()).x();
        const int right = box.width() - (row.last()->mapTo(&box, QPoint()).x() + row.last()->width());
        QVERIFY2(qAbs(left - right) <= 2, qPrintable(QStringLiteral("left %1 right %2").arg(left).arg(right)));
    }

    void kindsCaptionAndIcon()
    {
        TMessageBox information(nullptr, QStringLiteral("a"), TMsgDlgType::Information, OKOnly, TMsgDlgBtn::OK);
        QCOMPARE(information.windowTitle(), QStringLiteral("情報"));
        QCOMPARE(information.icon(), QMessageBox::Information);
        TMessageBox confirmation(nullptr, QStringLiteral("a"), TMsgDlgType::Confirmation, YesNo, TMsgDlgBtn::Yes);
        QCOMPARE(confirmation.windowTitle(), QStringLiteral("確認"));
        QCOMPARE(confirmation.icon(), QMessageBox::Question);
        QCOMPARE(confirmation.text(), QStringLiteral("a"));
    }

    void escapeAndCloseButton_data()
    {
        QTest::addColumn<TMsgDlgButtons>("buttons");
        QTest::addColumn<TMsgDlgBtn>("defaultButton");
        QTest::addColumn<TModalResult>("onEscape");
        QTest::newRow("Yes/No") << YesNo << TMsgDlgBtn::Yes << TModalResult::No;
        QTest::newRow("Yes/No/Cancel") << YesNoCancel << TMsgDlgBtn::Yes << TModalResult::Cancel;
        QTest::newRow("OK/Cancel") << OKCancel << TMsgDlgBtn::OK << TModalResult::Cancel;
        QTest::newRow("OK") << OKOnly << TMsgDlgBtn::OK << TModalResult::OK;
    }
    void escapeAndCloseButton()
    {
        QFETCH(TMsgDlgButtons, buttons);
        QFETCH(TMsgDlgBtn, defaultButton);
        QFETCH(TModalResult, onEscape);
        {
            TMessageBox box(nullptr, QStringLiteral("Esc"), TMsgDlgType::Confirmation, buttons, defaultButton);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QCOMPARE(box.Result(), TModalResult::None);
            QTest::keyClick(&box, Qt::Key_Escape);
            QCOMPARE(box.Result(), onEscape);
            QVERIFY(!box.isVisible());
        }
        {
            TMessageBox box(nullptr, QStringLiteral("close"), TMsgDlgType::Confirmation, buttons, defaultButton);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QVERIFY(box.close());
            QCOMPARE(box.Result(), TModalResult::Cancel);
            QVERIFY(!IsPositive(box.Result()));
        }
        QCOMPARE(MessageEscapeButton(buttons) == TMsgDlgBtn::Cancel, buttons.testFlag(TMsgDlgBtn::Cancel));
    }

    void defaultButtonHasFocusAndAnswersEnter_data()
    {
        QTest::addColumn<TMsgDlgButtons>("buttons");
        QTest::addColumn<TMsgDlgBtn>("defaultButton");
        QTest::addColumn<TModalResult>("onEnter");
        QTest::newRow("Yes/No, Yes") << YesNo << TMsgDlgBtn::Yes << TModalResult::Yes;
        QTest::newRow("Yes/No, No") << YesNo << TMsgDlgBtn::No << TModalResult::No;
        QTest::newRow("Yes/No/Cancel, Yes") << YesNoCancel << TMsgDlgBtn::Yes << TModalResult::Yes;
        QTest::newRow("Yes/No/Cancel, Cancel") << YesNoCancel << TMsgDlgBtn::Cancel << TModalResult::Cancel;
        QTest::newRow("OK/Cancel, OK") << OKCancel << TMsgDlgBtn::OK << TModalResult::OK;
        QTest::newRow("OK") << OKOnly << TMsgDlgBtn::OK << TModalResult::OK;
    }
    void defaultButtonHasFocusAndAnswersEnter()
    {
        QFETCH(TMsgDlgButtons, buttons);
        QFETCH(TMsgDlgBtn, defaultButton);
        QFETCH(TModalResult, onEnter);
        TMessageBox box(nullptr, QStringLiteral("Enter"), TMsgDlgType::Confirmation, buttons, defaultButton);
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QPushButton* expected = box.Button(defaultButton);
        QCOMPARE(box.defaultButton(), expected);
        QVERIFY(expected->isDefault());
        QCOMPARE(QApplication::focusWidget(), expected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(box.Result(), onEnter);
    }

    void buttonsClickToTheirResult()
    {
        const QList<QPair<TMsgDlgBtn, TModalResult>> expected = {{TMsgDlgBtn::Yes, TModalResult::Yes},
                                                                 {TMsgDlgBtn::No, TModalResult::No},
                                                                 {TMsgDlgBtn::OK, TModalResult::OK},
                                                                 {TMsgDlgBtn::Cancel, TModalResult::Cancel}};
        for (const auto& entry : expected) {
            TMessageBox box(nullptr, QStringLiteral("click"), TMsgDlgType::Confirmation, YesNoCancel | TMsgDlgBtn::OK,
                            TMsgDlgBtn::OK);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QTest::mouseClick(box.Button(entry.first), Qt::LeftButton);
            QCOMPARE(box.Result(), entry.second);
        }
        QVERIFY(IsPositive(TModalResult::OK));
        QVERIFY(IsPositive(TModalResult::Yes));
        QVERIFY(!IsPositive(TModalResult::No));
        QVERIFY(!IsPositive(TModalResult::Cancel));
        QVERIFY(!IsPositive(TModalResult::None));
    }

    void centringFormula()
    {
        // The Part's example: window 300 wide at left 100, box 401 wide -> left 50.
        QCOMPARE(CenteredBoxPosition(QRect(100, 0, 300, 200), QSize(401, 100)).x(), 50);
        // Truncation toward zero on both signs, vertically as well.
        QCOMPARE(CenteredBoxPosition(QRect(100, 40, 300, 201), QSize(100, 100)), QPoint(200, 90));
        QCOMPARE(CenteredBoxPosition(QRect(0, 0, 10, 10), QSize(13, 13)), QPoint(-1, -1));
        // Not moved onto the screen.
        QCOMPARE(CenteredBoxPosition(QRect(-500, -400, 200, 100), QSize(300, 200)), QPoint(-550, -450));
    }

    void shownBoxIsCentredOverItsWindow()
    {
        QMainWindow window;
        window.setGeometry(100, 80, 300, 220);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TMessageBox box(&window, QStringLiteral("データが更新されています。保存しますか？"), TMsgDlgType::Confirmation,
                        YesNoCancel, TMsgDlgBtn::Yes);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QRect outer = box.frameGeometry();
        QCOMPARE(outer.topLeft(), CenteredBoxPosition(window.frameGeometry(), outer.size()));
    }

    void textWrapsToHalfTheScreen()
    {
        QString text;
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("長いメッセージの文章です。");
        TMessageBox box(nullptr, text, TMsgDlgType::Information, OKOnly, TMsgDlgBtn::OK);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QVERIFY(label->wordWrap());
        QVERIFY2(label->width() <= box.screen()->geometry().width() / 2, qPrintable(QString::number(label->width())));
    }

    void showMessageCenteredRunsModallyAndReturns()
    {
        QMainWindow window;
        window.show();
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<TMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QTest::mouseClick(box->Button(TMsgDlgBtn::No), Qt::LeftButton);
        });
        QCOMPARE(ShowMessageCentered(&window, QStringLiteral("保存しますか？"), TMsgDlgType::Confirmation, YesNo,
                                     TMsgDlgBtn::Yes),
                 TModalResult::No);
        // The box is destroyed when the call returns.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TMessageBox*>(widget));
    }

    // A box that comes in the middle of busy work waits for the user under the ordinary
    // pointer; the busy one is back when it closes and gone when the work ends.
    void boxShowsTheOrdinaryPointerDuringBusyWork()
    {
        QMainWindow window;
        window.show();
        bool busyWhileShown = true;
        QTimer::singleShot(0, [&] {
            busyWhileShown = BusyCursorShown();
            auto* box = qobject_cast<TMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QTest::mouseClick(box->Button(TMsgDlgBtn::OK), Qt::LeftButton);
        });
        {
            const TBusyCursor busy;
            QVERIFY(BusyCursorShown());
            ShowInformation(&window, QStringLiteral("ファイルを正しく扱えませんでした。"));
            QVERIFY(BusyCursorShown());
        }
        QVERIFY(!busyWhileShown);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void seamAnswersWithoutShowing()
    {
        QMainWindow window;
        MessageBoxSeam::PushAnswer(TModalResult::Cancel);
        MessageBoxSeam::PushAnswer(TModalResult::OK);
        QCOMPARE(ShowMessageCentered(&window, QStringLiteral("確認文"), TMsgDlgType::Confirmation, YesNoCancel,
                                     TMsgDlgBtn::Yes),
                 TModalResult::Cancel);
        ShowInformation(&window, QStringLiteral("削除できません(使用中など)。"));
        QCOMPARE(MessageBoxSeam::PendingAnswers(), 0);
        QCOMPARE(MessageBoxSeam::Shown().size(), 2);
        const TShownMessage& first = MessageBoxSeam::Shown().at(0);
        QCOMPARE(first.Window, &window);
        QCOMPARE(first.Text, QStringLiteral("確認文"));
        QCOMPARE(first.Caption, QStringLiteral("確認"));
        QCOMPARE(first.DefaultButton, TMsgDlgBtn::Yes);
        QCOMPARE(first.ButtonCaptions, (QStringList {"はい(&Y)", "いいえ(&N)", "キャンセル"}));
        const TShownMessage& second = MessageBoxSeam::Shown().at(1);
        QCOMPARE(second.Kind, TMsgDlgType::Information);
        QCOMPARE(second.Caption, QStringLiteral("情報"));
        QCOMPARE(second.Buttons, TMsgDlgButtons(TMsgDlgBtn::OK));
        QCOMPARE(second.DefaultButton, TMsgDlgBtn::OK);
        QCOMPARE(second.ButtonCaptions, QStringList {"OK"});
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TMessageBox*>(widget));
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
