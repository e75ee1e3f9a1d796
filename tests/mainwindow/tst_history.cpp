// The history of batches: the history window, and the batches and undos an earlier run left
// unfinished, offered back when the window shows.

#include "HistoryDialog.h"
#include "JournalUndo.h"
#include "MainWindowFixture.h"

#include <QTreeWidget>

class TestHistory : public MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void historyWindowByPointerAndKeys();
    void interruptedBatchIsOfferedBack_data();
    void interruptedBatchIsOfferedBack();
    void interruptedUndoIsGoneOnWith();
};

// The history window, opened from the Edit menu: the batches newest first, the items of the
// one clicked, the arrow keys between batches, an older batch undone, the history cleared.
void TestHistory::historyWindowByPointerAndKeys()
{
    MakeStoreAndWindow();
    const QStringList items = MakeFiles({"IMG_1.jpg", "IMG_2.jpg", "photo.jpeg"});
    BatchConfirmSeam::PushAnswer(true);
    DragFiles({items[0], items[1]}, PatternCenter(1), true);
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    DragFile(items[2], PatternCenter(0), true);
    QCOMPARE(ReadFile("A.jpeg"), QByteArray("photo.jpeg"));
    MessageBoxSeam::Clear();

    bool checked = false;
    const auto check = [&](THistoryDialog* dialog) {
        QTreeWidget* batches = dialog->BatchList;
        QCOMPARE(batches->topLevelItemCount(), 2);
        QCOMPARE(batches->topLevelItem(0)->text(0), QStringLiteral("2"));
        QCOMPARE(batches->topLevelItem(0)->text(2), QStringLiteral("first"));
        QCOMPARE(batches->topLevelItem(0)->text(3), QStringLiteral("1"));
        QCOMPARE(batches->topLevelItem(1)->text(3), QStringLiteral("2"));
        QCOMPARE(batches->topLevelItem(1)->text(4), QStringLiteral("変更済み"));
        QCOMPARE(dialog->ItemList->topLevelItemCount(), 1);

        QTest::mouseClick(batches->viewport(), Qt::LeftButton, {},
                          batches->visualItemRect(batches->topLevelItem(1)).center());
        QCOMPARE(dialog->ItemList->topLevelItemCount(), 2);
        QCOMPARE(dialog->ItemList->topLevelItem(1)->text(0), QStringLiteral("IMG_2.jpg"));
        QCOMPARE(dialog->ItemList->topLevelItem(1)->text(1), QStringLiteral("B08.jpg"));
        QTest::keyClick(batches, Qt::Key_Up);
        QCOMPARE(dialog->ItemList->topLevelItemCount(), 1);
        QTest::keyClick(batches, Qt::Key_Down);
        QCOMPARE(dialog->ItemList->topLevelItemCount(), 2);

        MessageBoxSeam::PushAnswer(TModalResult::OK);
        QTest::mouseClick(dialog->UndoButton, Qt::LeftButton);
        QCOMPARE(MessageBoxSeam::Shown().at(0).Text, QStringLiteral("2 件の名前を元に戻します。"));
        QCOMPARE(ReadFile("IMG_1.jpg"), QByteArray("IMG_1.jpg"));
        QCOMPARE(ReadFile("IMG_2.jpg"), QByteArray("IMG_2.jpg"));
        QCOMPARE(ReadFile("A.jpeg"), QByteArray("photo.jpeg"));
        QCOMPARE(batches->topLevelItemCount(), 3);
        QCOMPARE(batches->topLevelItem(0)->text(4), QStringLiteral("元に戻す（1）"));
        QCOMPARE(batches->topLevelItem(2)->text(4), QStringLiteral("元に戻し済み"));
        if (!qEnvironmentVariableIsEmpty("TARVOLIN_HISTORY_SCREENSHOT"))
            dialog->grab().save(qEnvironmentVariable("TARVOLIN_HISTORY_SCREENSHOT"));

        MessageBoxSeam::PushAnswer(TModalResult::OK);
        QTest::mouseClick(dialog->ClearButton, Qt::LeftButton);
        QCOMPARE(batches->topLevelItemCount(), 0);
        QVERIFY(m_form->Journal.BatchIds().empty());
        checked = true;
    };
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<THistoryDialog*>(QApplication::activeModalWidget());
        if (dialog) {
            check(dialog);
            dialog->reject();
        }
    });
    m_form->ActionHistory->trigger();
    QVERIFY(checked);
}

void TestHistory::interruptedBatchIsOfferedBack_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("state");
    QTest::newRow("put back") << int(TModalResult::Yes) << QStringLiteral("元に戻し済み");
    // Declined, the batch is still what the crash left: interrupted, until undone or cleared.
    QTest::newRow("kept") << int(TModalResult::No) << QStringLiteral("中断（2 件中 1 件を変更済み）");
}

// A batch of an earlier run that did not end: the window, shown, says what it had moved and
// puts it back or keeps it; either way the batch ends and is not asked about again, and the
// history shows it undone or still interrupted.
void TestHistory::interruptedBatchIsOfferedBack()
{
    QFETCH(int, answer);
    const QStringList items = MakeFiles({"a.jpg", "b.jpg"});
    {
        const TJournal journal;
        TJournalWriter writer(&journal, TJournalKind::Rename, 0, {}, QStringLiteral("second"));
        QVERIFY(writer.Begin({{items[0], m_dir->filePath("B07.jpg")}, {items[1], m_dir->filePath("B08.jpg")}}));
        QVERIFY(QFile::rename(items[0], m_dir->filePath("B07.jpg")));
        writer.Moved(0, items[0], m_dir->filePath("B07.jpg"));
        // The process died here.
    }
    MessageBoxSeam::PushAnswer(static_cast<TModalResult>(answer));
    MakeStoreAndWindow();
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QVERIFY2(MessageBoxSeam::Shown().at(0).Text.contains(
                 QStringLiteral("が途中で終わっています。\n1 件は新しい名前に変更済みです。\n「a.jpg」→「B07.jpg」")),
             qPrintable(MessageBoxSeam::Shown().at(0).Text));
    const bool putBack = answer == int(TModalResult::Yes);
    QCOMPARE(QFile::exists(items[0]), putBack);
    QCOMPARE(QFile::exists(m_dir->filePath("B07.jpg")), !putBack);
    QVERIFY(RecoverUnfinishedBatches(m_form->Journal).empty());
    QFETCH(QString, state);
    THistoryDialog history(m_form.get(), m_form->Journal);
    const int renameRow = history.BatchList->topLevelItemCount() - 1;
    QCOMPARE(history.BatchList->topLevelItem(renameRow)->text(4), state);
}

// An undo that died half way: the window offers to put back the rest of its batch, not to undo
// the undo, and the batch is undone then.
void TestHistory::interruptedUndoIsGoneOnWith()
{
    const QStringList items = MakeFiles({"a.jpg", "b.jpg"});
    const QStringList renamed {m_dir->filePath("B07.jpg"), m_dir->filePath("B08.jpg")};
    {
        const TJournal journal;
        TJournalWriter rename(&journal, TJournalKind::Rename, 0, {}, QStringLiteral("second"));
        QVERIFY(rename.Begin({{items[0], renamed[0]}, {items[1], renamed[1]}}));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(QFile::rename(items[i], renamed[i]));
            rename.Moved(i, items[i], renamed[i]);
        }
        rename.End();
        TJournalWriter undo(&journal, TJournalKind::Undo, rename.BatchId(), {}, QStringLiteral("second"));
        QVERIFY(undo.Begin({{renamed[1], items[1]}, {renamed[0], items[0]}}));
        QVERIFY(QFile::rename(renamed[1], items[1]));
        undo.Moved(0, renamed[1], items[1]);
        // The process died here.
    }
    MessageBoxSeam::PushAnswer(TModalResult::Yes);
    MakeStoreAndWindow();
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QVERIFY2(MessageBoxSeam::Shown().at(0).Text.contains(
                 QStringLiteral("1 件は新しい名前に変更済みです。\n「a.jpg」→「B07.jpg」")),
             qPrintable(MessageBoxSeam::Shown().at(0).Text));
    QVERIFY(QFile::exists(items[0]));
    QVERIFY(QFile::exists(items[1]));
    THistoryDialog history(m_form.get(), m_form->Journal);
    const int renameRow = history.BatchList->topLevelItemCount() - 1;
    QCOMPARE(history.BatchList->topLevelItem(renameRow)->text(4), QStringLiteral("元に戻し済み"));
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
