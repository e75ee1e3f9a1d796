// The window's pieces around a drop of several items that need no drag: the order of the
// items, the table of the plan, the texts, and the confirmation dialog itself.
#include "BatchConfirmDialog.h"
#include "BatchPlanModel.h"
#include "BatchTexts.h"
#include "FileManagerOrder.h"
#include "MessageBox.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

TBatchPlan SamplePlan()
{
    TBatchPlan plan;
    plan.PatternId = 2;
    plan.PatternName = QStringLiteral("連番付き");
    plan.Items = {{"/photos/IMG_1.jpg", "/photos/IMG_1_001.jpg", false},
                  {"/photos/IMG_2.jpg", "/photos/IMG_2 (1).jpg", true},
                  // A name whose bytes are not UTF-8 (Latin-1 "é") shows U+FFFD.
                  {QStringLiteral("/old/caf") + QChar(0xDCE9) + QStringLiteral(".jpg"), "/old/x.jpg", false}};
    return plan;
}

} // namespace

class TestSeveralItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { BatchConfirmSeam::Clear(); }

    void fileManagerOrder_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("ordered");
        QTest::newRow("numbers by value") << QStringList {"/p/IMG_10.jpg", "/p/IMG_2.jpg", "/p/IMG_1.jpg"}
                                          << QStringList {"/p/IMG_1.jpg", "/p/IMG_2.jpg", "/p/IMG_10.jpg"};
        QTest::newRow("letter case does not separate")
            << QStringList {"/p/b.txt", "/p/C.txt", "/p/a.txt"} << QStringList {"/p/a.txt", "/p/b.txt", "/p/C.txt"};
        QTest::newRow("folder first, then name") << QStringList {"/p/b/1.txt", "/p/a/2.txt", "/p/a/10.txt", "/p/a.txt"}
                                                 << QStringList {"/p/a.txt", "/p/a/2.txt", "/p/a/10.txt", "/p/b/1.txt"};
        QTest::newRow("equal names keep their order")
            << QStringList {"/p/A.txt", "/p/a.txt"} << QStringList {"/p/A.txt", "/p/a.txt"};
        QTest::newRow("Japanese names after Latin ones")
            << QStringList {"/p/写真2.jpg", "/p/写真10.jpg", "/p/photo.jpg"}
            << QStringList {"/p/photo.jpg", "/p/写真2.jpg", "/p/写真10.jpg"};
    }

    void fileManagerOrder()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, ordered);
        QCOMPARE(InFileManagerOrder(given), ordered);
    }

    void planTable()
    {
        TBatchPlanModel model(SamplePlan());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 3);
        const auto cells = [&](int row) {
            QStringList texts;
            for (int column = 0; column < model.columnCount(); ++column)
                texts << model.index(row, column).data().toString();
            return texts;
        };
        QCOMPARE(cells(0), (QStringList {"", "IMG_1.jpg", "IMG_1_001.jpg", "/photos"}));
        QCOMPARE(cells(1), (QStringList {"※", "IMG_2.jpg", "IMG_2 (1).jpg", "/photos"}));
        QCOMPARE(cells(2), (QStringList {"", "caf\uFFFD.jpg", "x.jpg", "/old"}));
        QCOMPARE(model.index(1, TBatchPlanModel::NewNameColumn).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("/photos/IMG_2 (1).jpg"));
        QCOMPARE(model.index(1, TBatchPlanModel::MarkColumn).data(Qt::ToolTipRole).toString(), BatchNumberedNote());
        QVERIFY(model.AnyNumbered());
    }

    void texts()
    {
        QCOMPARE(GetBatchConfirmText(SamplePlan()), QStringLiteral("3 件の名前を変更します。\r\nパターン： 連番付き"));
        QCOMPARE(SampleWithFurtherItems(QStringLiteral("a.jpg"), 2), QStringLiteral("a.jpg ほか 2 件"));
        QCOMPARE(SampleWithFurtherItems(QStringLiteral("a.jpg"), 0), QStringLiteral("a.jpg"));
    }

    void failureText_data()
    {
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("last");
        QTest::newRow("none") << 0 << 0 << "";
        QTest::newRow("one") << 1 << 2 << "「f1.jpg」： 拒否されました";
        QTest::newRow("all listed") << 20 << 21 << "「f20.jpg」： 拒否されました";
        QTest::newRow("the rest counted") << 23 << 22 << "ほか 3 件";
    }

    void failureText()
    {
        QFETCH(int, failed);
        QFETCH(int, lines);
        QFETCH(QString, last);
        TBatchResult result;
        result.Items.push_back({"/p/done.jpg", "/p/x.jpg", true, {}});
        for (int i = 1; i <= failed; ++i)
            result.Items.push_back({QStringLiteral("/p/f%1.jpg").arg(i), "/p/y.jpg", false, "拒否されました"});
        const QString text = GetBatchFailureText(result);
        const QStringList shown = text.isEmpty() ? QStringList() : text.split(u'\n');
        QCOMPARE(shown.size(), lines);
        if (failed == 0)
            return;
        QCOMPARE(shown.first(), QStringLiteral("%1 件の名前を変更できませんでした。").arg(failed));
        QCOMPARE(shown.last(), last);
    }

    void dialogAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK button") << "ok" << true;
        QTest::newRow("Enter presses the default") << "enter" << true;
        QTest::newRow("Cancel button") << "cancel" << false;
        QTest::newRow("Esc") << "esc" << false;
    }

    // The real dialog, shown modally: centred over its window, OK the default, and its answer.
    void dialogAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, ok);
        QMainWindow window;
        window.setGeometry(100, 80, 900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QRect frame;
        QRect expected;
        QString note;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TBatchConfirmDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            frame = dialog->frameGeometry();
            expected = QRect(CenteredBoxPosition(window.frameGeometry(), frame.size()), frame.size());
            note = dialog->NoteLabel() ? dialog->NoteLabel()->text() : QString();
            QVERIFY(dialog->OkButton()->isDefault());
            if (how == u"ok")
                QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
            else if (how == u"cancel")
                QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
            else
                QTest::keyClick(dialog, how == u"enter" ? Qt::Key_Return : Qt::Key_Escape);
        });
        QCOMPARE(ConfirmBatch(&window, SamplePlan()), ok);
        QCOMPARE(frame, expected);
        QCOMPARE(note, BatchNumberedNote());
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TBatchConfirmDialog*>(widget));
    }
};

QTEST_MAIN(TestSeveralItems)
#include "tst_severalitems.moc"
