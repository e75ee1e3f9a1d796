#include "ErrorReport.h"
#include "MessageBox.h"
#include "StoreErrors.h"
#include "Translation.h"

#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace {

// An object whose every event handler throws what it is told to.
class TThrower : public QObject
{
public:
    std::function<void()> Throw;
    int Handled = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User) {
            ++Handled;
            Throw();
        }
        return QObject::event(event);
    }
};

class TThrowingButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void mousePressEvent(QMouseEvent*) override { throw ConversionError(QStringLiteral("変換できません: \"abc\"")); }
};

} // namespace

class TestErrorReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { MessageBoxSeam::Clear(); }

    void messagesOfExceptions()
    {
        QCOMPARE(ExceptionMessage(std::make_exception_ptr(DatabaseError(QStringLiteral("データベースの誤り")))),
                 QStringLiteral("データベースの誤り"));
        QCOMPARE(ExceptionMessage(std::make_exception_ptr(std::runtime_error("ファイル"))), QStringLiteral("ファイル"));
        QVERIFY(!ExceptionMessage(std::make_exception_ptr(42)).isEmpty());
    }

    void storeErrorOfAHandlerIsReportedAndTheProgramGoesOn()
    {
        QMainWindow window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        TThrower thrower;
        thrower.Throw = [] { throw StoreError(QStringLiteral("ストアの誤り")); };
        MessageBoxSeam::PushAnswer(TModalResult::OK);
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &event);
        QCOMPARE(MessageBoxSeam::Shown().size(), 1);
        const TShownMessage& shown = MessageBoxSeam::Shown().first();
        QCOMPARE(shown.Text, QStringLiteral("ストアの誤り"));
        QCOMPARE(shown.Buttons, TMsgDlgButtons(TMsgDlgBtn::OK));
        QCOMPARE(shown.DefaultButton, TMsgDlgBtn::OK);
        QCOMPARE(shown.Window, &window);

        // The next event is handled as usual.
        thrower.Throw = [] {};
        QCoreApplication::sendEvent(&thrower, &event);
        QCOMPARE(thrower.Handled, 2);
        QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    }

    void queuedAndWidgetHandlersAreReportedToo()
    {
        TThrower thrower;
        thrower.Throw = [] { throw std::runtime_error("queued failure"); };
        MessageBoxSeam::PushAnswer(TModalResult::OK);
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTimer::singleShot(0, [] { throw DatabaseError(QStringLiteral("SQL の誤り")); });
        MessageBoxSeam::PushAnswer(TModalResult::OK);
        QTRY_COMPARE(MessageBoxSeam::Shown().size(), 2);
        QStringList texts = {MessageBoxSeam::Shown().at(0).Text, MessageBoxSeam::Shown().at(1).Text};
        texts.sort();
        QCOMPARE(texts, (QStringList {"SQL の誤り", "queued failure"}));

        TThrowingButton button(QStringLiteral("押す"));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        MessageBoxSeam::PushAnswer(TModalResult::OK);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(MessageBoxSeam::Shown().size(), 3);
        QCOMPARE(MessageBoxSeam::Shown().last().Text, QStringLiteral("変換できません: \"abc\""));
    }

    void reportShowsARealBoxWithOK()
    {
        QMainWindow window;
        window.show();
        TThrower thrower;
        thrower.Throw = [] { throw StoreError(QStringLiteral("本物の箱")); };
        QString caption;
        QString text;
        QStringList buttons;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<TMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            for (QAbstractButton* button : box->buttons())
                buttons.append(button->text());
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &event);
        QCOMPARE(text, QStringLiteral("本物の箱"));
        QCOMPARE(buttons, QStringList {"OK"});
        QVERIFY(!caption.isEmpty());
    }

    void runReportingErrors()
    {
        MessageBoxSeam::PushAnswer(TModalResult::OK);
        QVERIFY(!RunReportingErrors([] { throw ConversionError(QStringLiteral("x")); }));
        QVERIFY(RunReportingErrors([] {}));
        QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    }

    void japaneseTranslation()
    {
        if (!InstallJapaneseTranslation(*QCoreApplication::instance()))
            QSKIP("qtbase_ja.qm is not installed (package qt6-translations-l10n)");
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
        QCOMPARE(QCoreApplication::translate("QWidgetTextControl", "&Copy").contains(QStringLiteral("コピー")), true);
    }
};

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    TestErrorReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorreport.moc"
