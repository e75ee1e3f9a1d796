#include "ApplicationStyle.h"
#include "SpeedDevices.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QToolBar>

namespace {

// The desktop's style as the program's style sees it, counting the overflow pictures it gives.
class TCountingStyle : public QProxyStyle
{
public:
    TCountingStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    { }

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            ++Given;
        return QProxyStyle::standardIcon(which, option, widget);
    }

    mutable int Given = 0;
};

QImage Picture(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestApplicationStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overflowPictureIsReadWhenFirstDrawn();
    void overflowPictureKeepsDirection();
};

// Tool bars and menu bars ask for their overflow picture as they are made; it is read only when
// drawn, and then it is the desktop style's own picture.
void TestApplicationStyle::overflowPictureIsReadWhenFirstDrawn()
{
    if (!SpeedDevices::isOn(SpeedDevices::Device::DeferredStylePictures))
        QSKIP("the pictures are read at once with the speed device off");
    auto* counting = new TCountingStyle;
    QApplication::setStyle(new TApplicationStyle(counting));
    {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
        window.addToolBar(QStringLiteral("bar"))->addAction(QStringLiteral("開く"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(counting->Given, 0);
    }

    const QIcon deferred = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    QCOMPARE(counting->Given, 0);
    const QImage drawn = Picture(deferred);
    QCOMPARE(counting->Given, 1);
    QVERIFY(!drawn.isNull());
    QCOMPARE(drawn, Picture(counting->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)));
    // Copies share what was read.
    QCOMPARE(Picture(QIcon(deferred)), drawn);
    QCOMPARE(counting->Given, 1);

    // Every other picture comes at once, unchanged.
    QCOMPARE(Picture(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton)),
             Picture(counting->baseStyle()->standardIcon(QStyle::SP_DialogOkButton)));
}

// A right-to-left bar points its overflow arrow the other way.
void TestApplicationStyle::overflowPictureKeepsDirection()
{
    QApplication::setStyle(new TApplicationStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    QStyle* const base = static_cast<QProxyStyle*>(QApplication::style())->baseStyle();
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    QStyleOption leftToRight;
    leftToRight.direction = Qt::LeftToRight;
    const auto which = QStyle::SP_ToolBarHorizontalExtensionButton;

    const QImage backwards = Picture(QApplication::style()->standardIcon(which, &rightToLeft));
    QCOMPARE(backwards, Picture(base->standardIcon(which, &rightToLeft)));
    QVERIFY(backwards != Picture(base->standardIcon(which, &leftToRight)));
}

QTEST_MAIN(TestApplicationStyle)
#include "tst_applicationstyle.moc"
