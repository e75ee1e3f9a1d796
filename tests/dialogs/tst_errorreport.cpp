#include "ErrorReport.h"
#include "ItemList.h"
#include "ListDrag.h"
#include "MessageBox.h"
#include "StoreErrors.h"
#include "Translation.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QMimeData>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <memory>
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

// The program's item list with its handlers open to the test, so that the test can be their
// caller.
class TOpenItemList : public TItemList
{
public:
    using TItemList::dropEvent;
    using TItemList::mousePressEvent;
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

    // The last net: what a queued call or a posted event throws past every guard.
    void queuedCallsAreReportedByTheLastNet()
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
    }

    // A handler of a real widget reports what it throws itself: its caller, Qt's event
    // delivery, sees no exception, and the widget takes the next event as usual.
    void widgetHandlerReportsThroughTheGuard()
    {
        QStringListModel model({QStringLiteral("一"), QStringLiteral("二")});
        TOpenItemList list;
        list.setModel(&model);
        bool refuse = true;
        list.AddButton({QIcon(), QStringLiteral("削除|削除します。"), [](const QRect& item) { return item; },
                        [&refuse](int) {
                            if (refuse)
                                throw ConversionError(QStringLiteral("変換できません: \"abc\""));
                            return true;
                        }});
        list.SetDragHandlers([](QDragMoveEvent* event) { event->accept(); },
                             [](QDropEvent*) { throw StoreError(QStringLiteral("落とせません")); });
        list.resize(200, 120);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QPoint onFirst = list.visualRect(model.index(0, 0)).center();

        // Called straight, as Qt calls them.
        MessageBoxSeam::PushAnswer(TModalResult::OK);
        QMouseEvent press(QEvent::MouseButtonPress, onFirst, list.viewport()->mapToGlobal(onFirst), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QVERIFY_THROWS_NO_EXCEPTION(list.mousePressEvent(&press));
        MessageBoxSeam::PushAnswer(TModalResult::OK);
        std::unique_ptr<QMimeData> mime(ListDrag::NewMimeData(&list));
        QDropEvent drop(onFirst, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QVERIFY_THROWS_NO_EXCEPTION(list.dropEvent(&drop));
        QCOMPARE(MessageBoxSeam::Shown().size(), 2);
        QCOMPARE(MessageBoxSeam::Shown().at(0).Text, QStringLiteral("変換できません: \"abc\""));
        QCOMPARE(MessageBoxSeam::Shown().at(0).Kind, TMsgDlgType::Error);
        QCOMPARE(MessageBoxSeam::Shown().at(1).Text, QStringLiteral("落とせません"));

        // A real click: reported once, and the next click on the item's button works.
        MessageBoxSeam::PushAnswer(TModalResult::OK);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, onFirst);
        QCOMPARE(MessageBoxSeam::Shown().size(), 3);
        refuse = false;
        QSignalSpy clicked(&list, &TItemList::ButtonClicked);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, onFirst);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(MessageBoxSeam::Shown().size(), 3);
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
