// Several items dropped at once: the confirmation with its table and order, taken names and
// failures, and the progress boxes of the plan and of the batch with their Cancel.

#include "../support/ItemTimes.h"
#include "MainWindowFixture.h"

#include <QComboBox>
#include <QDir>
#include <QTableView>

class TestBatchDrop : public MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void dropOfSeveralItems_data();
    void dropOfSeveralItems();
    void orderChosenInTheTable();
    void cancelledPlanChangesNothing_data();
    void cancelledPlanChangesNothing();
    void heldItemsReadTheirDatesWithProgress();
    void severalItemsWithTakenNamesAndFailures();
    void longBatchShowsProgressAndStops_data();
    void longBatchShowsProgressAndStops();
};

void TestBatchDrop::dropOfSeveralItems_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// Three photos dragged in the file manager's selection order, not in name order.
void TestBatchDrop::dropOfSeveralItems()
{
    QFETCH(bool, ok);
    MakeStoreAndWindow();
    const QStringList items = MakeFiles({"IMG_10.jpg", "IMG_2.jpg", "IMG_1.jpg"});

    DragFiles(items, PatternCenter(1), false);
    // The samples show the item that takes the first counter, the first in the file manager's
    // order (not the drag's first), and count the others.
    QCOMPARE(m_db->SourceFileName, items[2]);
    QCOMPARE(m_form->PatternSampleForDrawing(1), QStringLiteral("A.jpg ほか 2 件"));
    QCOMPARE(m_form->PatternSampleForDrawing(2), QStringLiteral("B07.jpg ほか 2 件"));
    // Once the drag has left the window, the count goes; the first item stays the sample's.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(m_form->windowHandle(), &leave);
    QCOMPARE(m_form->PatternSampleForDrawing(2), QStringLiteral("B07.jpg"));

    BatchConfirmSeam::Clear();
    BatchConfirmSeam::PushAnswer(ok);
    // An answer stands ready for a box of failed items, so that a failure shows here.
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    DragFiles(items, PatternCenter(1), true);
    QCOMPARE(BatchConfirmSeam::Shown().size(), 1);
    const TShownBatchConfirm& shown = BatchConfirmSeam::Shown().at(0);
    QCOMPARE(shown.Window, m_form.get());
    QCOMPARE(shown.Caption, QStringLiteral("確認"));
    QCOMPARE(shown.Text, QStringLiteral("3 件の名前を変更します。\r\nパターン： second"));
    QCOMPARE(shown.Headers, (QStringList {"", "現在の名前", "変更後の名前", "フォルダ"}));
    const QString folder = m_dir->path();
    QCOMPARE(shown.Rows,
             (QList<QStringList> {{"", "IMG_1.jpg", "B07.jpg", folder},
                                  {"", "IMG_2.jpg", "B08.jpg", folder},
                                  {"", "IMG_10.jpg", "B09.jpg", folder}}));
    QVERIFY(shown.Note.isEmpty());
    QCOMPARE(shown.ButtonCaptions, (QStringList {"OK", "キャンセル"}));
    QCOMPARE(shown.DefaultButton, QStringLiteral("OK"));
    // The one confirmation is all: no box of the single item, none after the batch.
    QCOMPARE(MessageBoxSeam::Shown().size(), 0);
    QCOMPARE(m_form->ControlListPatterns->SelectedIndex(), 1);

    const QStringList after = QDir(m_dir->path()).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    if (ok) {
        QCOMPARE(after, (QStringList {"B07.jpg", "B08.jpg", "B09.jpg"}));
        QCOMPARE(ReadFile("B07.jpg"), QByteArray("IMG_1.jpg"));
        QCOMPARE(ReadFile("B08.jpg"), QByteArray("IMG_2.jpg"));
        QCOMPARE(ReadFile("B09.jpg"), QByteArray("IMG_10.jpg"));
        // The lists were reloaded: the counter shows its new value.
        QCOMPARE(m_db->Variables->FieldValue(0, QStringLiteral("Data")).toString(), QStringLiteral("10"));
        QVERIFY(m_db->Modified);
    } else {
        QCOMPARE(after, (QStringList {"IMG_1.jpg", "IMG_10.jpg", "IMG_2.jpg"}));
        QCOMPARE(VariableData(1), QStringLiteral("7"));
        QVERIFY(!m_db->Modified);
    }
    // The drag is over: the samples no longer count the others.
    QVERIFY(!m_form->PatternSampleForDrawing(2).contains(u"ほか"));
}

// The table offers the order; another order plans the batch again, the table shows its names,
// the rename follows them, and the next batch starts in that order, its samples too.
void TestBatchDrop::orderChosenInTheTable()
{
    MakeStoreAndWindow();
    const QDateTime day(QDate(2024, 5, 1), QTime(12, 0));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
    const QStringList items = MakeFiles({"IMG_10.jpg", "IMG_2.jpg", "IMG_1.jpg"}) << m_dir->filePath("sub");
    // Modified in the order IMG_10, IMG_1, IMG_2, sub.
    QVERIFY(ItemTimes::SetModificationTime(items[0], day));
    QVERIFY(ItemTimes::SetModificationTime(items[2], day.addDays(1)));
    QVERIFY(ItemTimes::SetModificationTime(items[1], day.addDays(2)));
    QVERIFY(ItemTimes::SetModificationTime(items[3], day.addDays(3)));

    QStringList before;
    QStringList offered;
    BatchConfirmSeam::PushAnswerAfter(true, [&](TBatchConfirmDialog& dialog) {
        const QAbstractItemModel* model = dialog.Table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            before << model->index(row, 2).data().toString();
        for (int index = 0; index < dialog.OrderBox()->count(); ++index)
            offered << dialog.OrderBox()->itemText(index);
        // Chosen by keys, as a user does: End takes the last order, 更新日時順.
        dialog.OrderBox()->setFocus();
        QTest::keyClick(dialog.OrderBox(), Qt::Key_End);
        QCOMPARE(dialog.OrderBox()->currentText(), QStringLiteral("更新日時順"));
    });
    DragFiles(items, PatternCenter(1), true);

    // The file manager's order first: the folder before the files, numbers by value.
    QCOMPARE(offered, (QStringList {"名前順", "撮影日時順", "更新日時順"}));
    QCOMPARE(before, (QStringList {"B07", "B08.jpg", "B09.jpg", "B10.jpg"}));
    QCOMPARE(BatchConfirmSeam::Shown().size(), 1);
    const TShownBatchConfirm& shown = BatchConfirmSeam::Shown().at(0);
    QCOMPARE(shown.Order, QStringLiteral("更新日時順"));
    const QString folder = m_dir->path();
    QCOMPARE(shown.Rows,
             (QList<QStringList> {{"", "sub", "B07", folder},
                                  {"", "IMG_10.jpg", "B08.jpg", folder},
                                  {"", "IMG_1.jpg", "B09.jpg", folder},
                                  {"", "IMG_2.jpg", "B10.jpg", folder}}));
    QCOMPARE(ReadFile("B08.jpg"), QByteArray("IMG_10.jpg"));
    QCOMPARE(ReadFile("B09.jpg"), QByteArray("IMG_1.jpg"));
    QCOMPARE(ReadFile("B10.jpg"), QByteArray("IMG_2.jpg"));
    QVERIFY(QFileInfo(m_dir->filePath("B07")).isDir());
    QCOMPARE(m_form->BatchOrder(), TItemOrder::Modified);

    // The next drag: the samples show the item modified first, the table opens in that order.
    const QStringList next = MakeFiles({"a.jpg", "b.jpg"});
    QVERIFY(ItemTimes::SetModificationTime(next[0], day.addDays(1)));
    QVERIFY(ItemTimes::SetModificationTime(next[1], day));
    DragFiles(next, PatternCenter(1), false);
    QCOMPARE(m_db->SourceFileName, next[1]);
    BatchConfirmSeam::PushAnswer(false);
    DragFiles(next, PatternCenter(1), true);
    QCOMPARE(BatchConfirmSeam::Shown().size(), 2);
    QCOMPARE(BatchConfirmSeam::Shown().at(1).Order, QStringLiteral("更新日時順"));
    QCOMPARE(BatchConfirmSeam::Shown().at(1).Rows.at(0).at(1), QStringLiteral("b.jpg"));
}

void TestBatchDrop::cancelledPlanChangesNothing_data()
{
    QTest::addColumn<bool>("inTable");
    QTest::newRow("plan of the drop") << false;
    QTest::newRow("plan of another order in the table") << true;
}

// A plan shows its progress once it takes longer than a moment (here at once) and can be
// stopped: a stopped drop leaves items, counters and project as they were; a stopped plan of
// another order leaves the table and its order, and OK renames in that order.
void TestBatchDrop::cancelledPlanChangesNothing()
{
    QFETCH(bool, inTable);
    MakeStoreAndWindow();
    const QStringList items = MakeFiles({"IMG_10.jpg", "IMG_2.jpg"});
    TPlanProgressBox::SetShownAfterForTesting(0);
    QStringList labels;
    QTimer user;
    CancelProgressWhenShown(user, labels);
    QString orderAfterCancel;
    if (inTable) {
        BatchConfirmSeam::PushAnswerAfter(true, [&](TBatchConfirmDialog& dialog) {
            user.start();
            // Chosen by keys, as a user does: End takes the last order, 更新日時順.
            dialog.OrderBox()->setFocus();
            QTest::keyClick(dialog.OrderBox(), Qt::Key_End);
            orderAfterCancel = dialog.OrderBox()->currentText();
        });
    } else {
        // Answers the table should the plan not stop.
        BatchConfirmSeam::PushAnswer(false);
        user.start();
    }
    DragFiles(items, PatternCenter(1), true);
    user.stop();

    QCOMPARE(m_form->findChild<QProgressDialog*>(), nullptr);
    QCOMPARE(m_form->BatchOrder(), TItemOrder::Name);
    QCOMPARE(MessageBoxSeam::Shown().size(), 0);
    const QStringList after = QDir(m_dir->path()).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    if (!inTable) {
        QCOMPARE(labels, QStringList {"変更後の名前を用意しています。（0 / 2 件）"});
        QCOMPARE(BatchConfirmSeam::Shown().size(), 0);
        QCOMPARE(after, (QStringList {"IMG_10.jpg", "IMG_2.jpg"}));
        QCOMPARE(VariableData(1), QStringLiteral("7"));
        QVERIFY(!m_db->Modified);
        return;
    }
    QCOMPARE(labels, QStringList {"日時を読み込んでいます。（0 / 2 件）"});
    QCOMPARE(orderAfterCancel, QStringLiteral("名前順"));
    QCOMPARE(BatchConfirmSeam::Shown().at(0).Order, QStringLiteral("名前順"));
    QCOMPARE(after, (QStringList {"B07.jpg", "B08.jpg"}));
    QCOMPARE(ReadFile("B07.jpg"), QByteArray("IMG_2.jpg"));
}

// Held items in a date order read their dates for the samples with the plan's progress box; a
// stop leaves the samples with the first in the file manager's order.
void TestBatchDrop::heldItemsReadTheirDatesWithProgress()
{
    MakeStoreAndWindow();
    BatchConfirmSeam::PushAnswerAfter(false, [](TBatchConfirmDialog& dialog) {
        // Chosen by keys, as a user does: End takes the last order, 更新日時順.
        dialog.OrderBox()->setFocus();
        QTest::keyClick(dialog.OrderBox(), Qt::Key_End);
        QCOMPARE(dialog.OrderBox()->currentText(), QStringLiteral("更新日時順"));
    });
    DragFiles(MakeFiles({"x.jpg", "y.jpg"}), PatternCenter(1), true);
    QCOMPARE(m_form->BatchOrder(), TItemOrder::Modified);
    const QStringList items = MakeFiles({"a.jpg", "b.jpg"});
    QVERIFY(ItemTimes::SetModificationTime(items[0], QDateTime(QDate(2024, 5, 2), QTime(12, 0))));
    QVERIFY(ItemTimes::SetModificationTime(items[1], QDateTime(QDate(2024, 5, 1), QTime(12, 0))));

    TPlanProgressBox::SetShownAfterForTesting(0);
    QStringList labels;
    QTimer user;
    CancelProgressWhenShown(user, labels);
    user.start();
    m_form->HoldItems(items);
    user.stop();
    QCOMPARE(labels, QStringList {"日時を読み込んでいます。（0 / 2 件）"});
    QCOMPARE(m_form->HeldItems(), items);
    QCOMPARE(m_db->SourceFileName, items[0]);

    m_form->HoldItems(items);
    QCOMPARE(m_db->SourceFileName, items[1]);
    QCOMPARE(m_form->findChild<QProgressDialog*>(), nullptr);
}

// A project file among several items is renamed like the others; a name taken on disk is
// numbered and marked; an item gone while the table was shown fails alone and is reported.
void TestBatchDrop::severalItemsWithTakenNamesAndFailures()
{
    MakeStoreAndWindow();
    const QString project = SaveFixture(QStringLiteral("a.tvx"));
    const QStringList items = MakeFiles({"b.jpg", "c.jpg"});
    MakeFiles({"B08.jpg"});

    BatchConfirmSeam::PushAnswer(true, [&] { QFile::remove(items[1]); });
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    DragFiles({items[1], project, items[0]}, PatternCenter(1), true);

    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tarvolin"));
    const TShownBatchConfirm& shown = BatchConfirmSeam::Shown().at(0);
    QCOMPARE(shown.Rows.size(), 3);
    QCOMPARE(shown.Rows[0].mid(0, 3), (QStringList {"", "a.tvx", "B07.tvx"}));
    QCOMPARE(shown.Rows[1].mid(0, 3), (QStringList {"※", "b.jpg", "B08 (1).jpg"}));
    QCOMPARE(shown.Rows[2].mid(0, 3), (QStringList {"", "c.jpg", "B09.jpg"}));
    QCOMPARE(shown.Note, QStringLiteral("※ すでに同じ名前がある場合、変更後の名前に括弧付きの数値を付加します。"));

    QVERIFY(QFile::exists(m_dir->filePath("B07.tvx")));
    QCOMPARE(ReadFile("B08 (1).jpg"), QByteArray("b.jpg"));
    QCOMPARE(ReadFile("B08.jpg"), QByteArray("B08.jpg"));
    QVERIFY(!QFile::exists(m_dir->filePath("B09.jpg")));
    // Every attempted item advanced the counter, the failed one too.
    QCOMPARE(VariableData(1), QStringLiteral("10"));
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    const TShownMessage& report = MessageBoxSeam::Shown().at(0);
    QCOMPARE(report.Kind, TMsgDlgType::Information);
    QVERIFY2(report.Text.startsWith(QStringLiteral("1 件の名前を変更できませんでした。\n「c.jpg」： ")),
             qPrintable(report.Text));
    QCOMPARE(report.Text.count(u'\n'), 1);
}

void TestBatchDrop::longBatchShowsProgressAndStops_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("cancelAt"); // -1: never
    QTest::newRow("200 items, no progress") << 200 << -1;
    QTest::newRow("250 items, cancelled") << 250 << 100;
}

// More than 200 items show their progress; Cancel stops the batch between two items.
void TestBatchDrop::longBatchShowsProgressAndStops()
{
    QFETCH(int, count);
    QFETCH(int, cancelAt);
    MakeStoreAndWindow();
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0'));
    const QStringList items = MakeFiles(names);

    // The modal progress dialog lets events through between items: there the user cancels.
    int shownMaximum = 0;
    QTimer user;
    user.setInterval(0);
    connect(&user, &QTimer::timeout, this, [&] {
        auto* progress = m_form->findChild<QProgressDialog*>();
        if (progress && progress->isVisible()) {
            shownMaximum = progress->maximum();
            if (cancelAt != -1 && progress->value() >= cancelAt) {
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                user.stop();
            }
        }
    });
    user.start();
    BatchConfirmSeam::PushAnswer(true);
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    DragFiles(items, PatternCenter(1), true);
    user.stop();

    QCOMPARE(shownMaximum, count > 200 ? count : 0);
    const QStringList renamed = QDir(m_dir->path()).entryList({"B*.txt"}, QDir::Files, QDir::Name);
    const QStringList untouched = QDir(m_dir->path()).entryList({"f*.txt"}, QDir::Files, QDir::Name);
    QCOMPARE(renamed.size() + untouched.size(), count);
    if (cancelAt == -1) {
        QCOMPARE(renamed.size(), count);
    } else {
        QVERIFY2(renamed.size() >= cancelAt && renamed.size() < count, qPrintable(QString::number(renamed.size())));
        // Items in order: the first ones are done, the rest keep their names.
        QCOMPARE(untouched.first(), names.at(renamed.size()));
    }
    QCOMPARE(ReadFile(QStringLiteral("B%1.txt").arg(7 + renamed.size() - 1)), names.at(renamed.size() - 1).toUtf8());
    // The counter advanced once per item done.
    QCOMPARE(VariableData(1), QString::number(7 + renamed.size()));
    QCOMPARE(m_form->findChild<QProgressDialog*>(), nullptr);
    // A stopped batch says what it did and what it left; a whole one says nothing.
    if (cancelAt == -1) {
        QCOMPARE(MessageBoxSeam::Shown().size(), 0);
    } else {
        QCOMPARE(MessageBoxSeam::Shown().size(), 1);
        QCOMPARE(MessageBoxSeam::Shown().at(0).Kind, TMsgDlgType::Information);
        QCOMPARE(MessageBoxSeam::Shown().at(0).Text,
                 QStringLiteral("%1 件の名前を変更しました。残りの %2 件は変更していません。")
                     .arg(renamed.size())
                     .arg(untouched.size()));
    }
}

QTEST_MAIN(TestBatchDrop)
#include "tst_batchdrop.moc"
