// The window's pieces around a drop of several items that need no drag: the order of the
// items, the table of the plan, the texts, and the confirmation dialog itself.
#include "BatchConfirmDialog.h"
#include "BatchPlanModel.h"
#include "BatchTexts.h"
#include "MessageBox.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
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

    void endText_data()
    {
        QTest::addColumn<int>("planned");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole, none failed") << 3 << 3 << 0 << false << "";
        QTest::newRow("whole, one failed")
            << 3 << 3 << 1 << false << "1 件の名前を変更できませんでした。\n「f1.jpg」： 拒否されました";
        QTest::newRow("stopped") << 250 << 120 << 0 << true
                                 << "120 件の名前を変更しました。残りの 130 件は変更していません。";
        QTest::newRow("stopped after a failure") << 250 << 120 << 1 << true
                                                 << "119 件の名前を変更しました。残りの 130 件は変更していません。\n\n"
                                                    "1 件の名前を変更できませんでした。\n「f1.jpg」： 拒否されました";
        QTest::newRow("stopped before the first")
            << 250 << 0 << 0 << true << "0 件の名前を変更しました。残りの 250 件は変更していません。";
    }

    // What the box after a batch says: a stopped batch counts what it did and what it left.
    void endText()
    {
        QFETCH(int, planned);
        QFETCH(int, done);
        QFETCH(int, failed);
        QFETCH(bool, stopped);
        QFETCH(QString, text);
        TBatchPlan plan;
        plan.Items.resize(static_cast<size_t>(planned));
        TBatchResult result;
        result.Cancelled = stopped;
        for (int i = 1; i <= done; ++i)
            result.Items.push_back({QStringLiteral("/p/f%1.jpg").arg(i), "/p/x.jpg", i > failed, "拒否されました"});
        QCOMPARE(GetBatchEndText(plan, result), text);
    }

    // A batch the journal stopped (its disk full) says so after what it did.
    void endTextSaysTheJournalStoppedIt()
    {
        TBatchPlan plan;
        plan.Items.resize(250);
        TBatchResult result;
        result.Cancelled = true;
        result.JournalFailure = QStringLiteral("No space left on device");
        for (int i = 1; i <= 120; ++i)
            result.Items.push_back({QStringLiteral("/p/f%1.jpg").arg(i), "/p/x.jpg", true, {}});
        QCOMPARE(GetBatchEndText(plan, result),
                 QStringLiteral("120 件の名前を変更しました。残りの 130 件は変更していません。\n\n"
                                "名前の変更の履歴を書き込めないため、中止しました。\nNo space left on device"));
    }

    void stepReportNamesWantedName()
    {
        TStepOutcome undone;
        undone.Moves.Items.push_back({"/p/B08.jpg", "/p/IMG_2.jpg", false, "File exists"});
        undone.Moves.Items.push_back({"/p/B07.jpg", "/p/IMG_1.jpg", true, {}});
        QCOMPARE(GetStepReportText(undone),
                 QStringLiteral("1 件の名前を変更できませんでした。\n「B08.jpg」 → 「IMG_2.jpg」： File exists"));
    }

    void fitColumnWidths_data()
    {
        QTest::addColumn<QList<int>>("wanted");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("all fit") << QList<int> {100, 150, 80} << 400 << QList<int> {100, 150, 80};
        QTest::newRow("the widest shrinks") << QList<int> {100, 400, 80} << 400 << QList<int> {100, 220, 80};
        QTest::newRow("two wide share equally") << QList<int> {500, 400, 80} << 400 << QList<int> {160, 160, 80};
        QTest::newRow("all wide") << QList<int> {500, 400, 300} << 300 << QList<int> {100, 100, 100};
        QTest::newRow("no room") << QList<int> {50, 60, 70} << 0 << QList<int> {0, 0, 0};
    }

    void fitColumnWidths()
    {
        QFETCH(QList<int>, wanted);
        QFETCH(int, available);
        QFETCH(QList<int>, widths);
        const std::vector<int> fitted = FitColumnWidths({wanted.cbegin(), wanted.cend()}, available);
        QCOMPARE(QList<int>(fitted.cbegin(), fitted.cend()), widths);
    }

    void tableShowsFourColumns_data()
    {
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<bool>("whole");
        QTest::newRow("short names") << 8 << true;
        QTest::newRow("names wider than the first size") << 30 << true;
        QTest::newRow("names wider than the screen") << 150 << false;
    }

    // The table opens with all four columns in sight: the dialog grows for the names as far as
    // the screen allows, and beyond that the names are elided in the middle.
    void tableShowsFourColumns()
    {
        QFETCH(int, nameLength);
        QFETCH(bool, whole);
        QMainWindow window;
        window.setGeometry(20, 20, 600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TBatchPlan plan;
        for (int i = 0; i < 3; ++i) {
            const QString name = QString(nameLength, QChar(u'a' + i));
            plan.Items.push_back({"/photos/" + name + ".jpg", "/photos/new_" + name + ".jpg", i == 1});
        }
        TBatchConfirmDialog dialog(&window, plan);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTableView* table = dialog.Table();
        const QRect screen = window.screen()->availableGeometry();
        QVERIFY(dialog.width() >= 640);
        QVERIFY2(dialog.frameGeometry().width() <= screen.width(), qPrintable(QString::number(dialog.width())));
        QHeaderView* header = table->horizontalHeader();
        // Nothing lies beyond the right edge.
        const int last = TBatchPlanModel::FolderColumn;
        QVERIFY2(header->sectionViewportPosition(last) + header->sectionSize(last) <= table->viewport()->width(),
                 qPrintable(QStringLiteral("%1 + %2 > %3")
                                .arg(header->sectionViewportPosition(last))
                                .arg(header->sectionSize(last))
                                .arg(table->viewport()->width())));
        for (int column = TBatchPlanModel::NameColumn; column <= last; ++column) {
            int needed = 0;
            QStyleOptionViewItem option;
            option.initFrom(table->viewport());
            for (int row = 0; row < table->model()->rowCount(); ++row)
                needed = std::max(needed,
                                  table->itemDelegate()->sizeHint(option, table->model()->index(row, column)).width());
            const bool cut = table->columnWidth(column) < needed;
            // The folder is short and stays whole; the names, when they cannot, share the rest.
            QCOMPARE(cut, !whole && column != TBatchPlanModel::FolderColumn);
            QVERIFY(table->columnWidth(column) >= 40);
        }
        QCOMPARE(table->textElideMode(), Qt::ElideMiddle);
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
        QCOMPARE(ConfirmBatch(&window, SamplePlan()).has_value(), ok);
        QCOMPARE(frame, expected);
        QCOMPARE(note, BatchNumberedNote());
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TBatchConfirmDialog*>(widget));
    }
};

QTEST_MAIN(TestSeveralItems)
#include "tst_severalitems.moc"
