#include "About.h"
#include "ImageCatalogue.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionTextIsMajorMinorReleaseOnly()
    {
        QCOMPARE(FormatVersionText(TExeVersion {1, 2, 3, 4}), QStringLiteral("Version. 1.2.3"));
        QCOMPARE(FormatVersionText(TExeVersion {}), QStringLiteral("Version. 0.0.0"));
        QCOMPARE(FormatVersionText(TExeVersion {65535, 0, 12, 65535}), QStringLiteral("Version. 65535.0.12"));
    }

    void showsTheBuildsVersion()
    {
        TAboutBox box;
        QCOMPARE(box.Version->text(), QStringLiteral("Version. " TARVOLIN_PROJECT_VERSION));
        QCOMPARE(box.Version->text(), FormatVersionText(GetExeVersion()));
        // Major.Minor.Release: three numbers, never a fourth.
        QCOMPARE(box.Version->text().mid(9).split(QLatin1Char('.')).size(), 3);
    }

    void layout()
    {
        TAboutBox box;
        QCOMPARE(box.windowTitle(), QStringLiteral("バージョン情報"));
        QCOMPARE(box.size(), QSize(349, 185));
        QCOMPARE(box.minimumSize(), box.maximumSize());
        QCOMPARE(box.Panel1->geometry(), QRect(8, 13, 329, 129));
        QCOMPARE(box.ProgramLogo->geometry(), QRect(72, 0, 241, 108));
        QCOMPARE(box.ImageIcon->geometry(), QRect(26, 48, 48, 48));
        QCOMPARE(box.ImageIcon->pixmap().deviceIndependentSize(), QSizeF(48, 48));
        QCOMPARE(box.Version->pos(), QPoint(127, 95));
        QCOMPARE(box.OKButton->geometry(), QRect(135, 152, 75, 25));
        QCOMPARE(box.OKButton->text(), QStringLiteral("OK"));
        QVERIFY(box.OKButton->isDefault());
        QVERIFY(box.isModal());
        QCOMPARE(TImageCatalogue::LogoSize(), QSize(700, 289));
    }

    void okEnterAndEscCloseTheBox_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("OK") << 0;
        QTest::newRow("Enter") << 1;
        QTest::newRow("Esc") << 2;
    }
    void okEnterAndEscCloseTheBox()
    {
        QFETCH(int, how);
        QMainWindow window;
        window.setGeometry(50, 60, 600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TAboutBox box(&window);
        QTimer::singleShot(0, [&] {
            QVERIFY(box.isVisible());
            // Centred over the main window.
            QCOMPARE(box.frameGeometry().topLeft(),
                     QPoint(50 + (window.frameGeometry().width() - box.frameGeometry().width()) / 2,
                            60 + (window.frameGeometry().height() - box.frameGeometry().height()) / 2)
                         + (window.frameGeometry().topLeft() - QPoint(50, 60)));
            if (how == 0)
                QTest::mouseClick(box.OKButton, Qt::LeftButton);
            else
                QTest::keyClick(&box, how == 1 ? Qt::Key_Return : Qt::Key_Escape);
        });
        box.exec();
        QVERIFY(!box.isVisible());
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
