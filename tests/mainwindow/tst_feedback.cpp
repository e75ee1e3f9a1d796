// What the main window tells: unsaved changes in the title, the Help menu, the name a lone item
// will really get, what a rename, undo, redo or recovery did, the samples before and after a
// drop, the order of a batch's table and its dates, and why a menu is greyed.
#include "../support/ItemTimes.h"
#include "BatchConfirmDialog.h"
#include "DataFolder.h"
#include "FileDialogs.h"
#include "ItemList.h"
#include "Journal.h"
#include "MessageBox.h"
#include "ShortcutsDialog.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <QWindow>
#include <memory>

namespace {

void Exec(const QSqlDatabase& database, const char* sql)
{
    QSqlQuery query(database);
    QVERIFY2(query.exec(QString::fromUtf8(sql)), sql);
}

} // namespace

class TestFeedback : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // The desktop's handler of file addresses while a test stands in for it.
    void OpenUrl(const QUrl& url) { m_opened << url; }

private Q_SLOTS:
    void init();
    void cleanup();

    void titleMarksUnsavedChanges();
    void helpMenu();
    void singleConfirmationNamesTheFinalName();
    void statusTellsWhatHappened();
    void statusTellsWhatRecoveryPutBack();
    void samplesFollowTheItem();
    void batchTableTellsItsOrderAndDates();
    void buildTreeHasExamplesAndGuide();
    void greyedMenusSayWhy();

private:
    // Patterns "first" (text A), "second" (text B and the counter at 7), "named" (the item's
    // name and "_x").
    void MakeWindow();
    QStringList MakeFiles(const QStringList& names) const;
    QStringList Files() const { return QDir(m_dir->path()).entryList(QDir::Files, QDir::Name); }
    QPoint PatternCenter(int row) const;
    void DragFiles(const QStringList& paths, int row);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDataBase> m_db;
    std::unique_ptr<TFormMain> m_form;
    QList<QUrl> m_opened;
};

void TestFeedback::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    MessageBoxSeam::Clear();
    BatchConfirmSeam::Clear();
    FileDialogs::ClearNextFileNames();
    m_opened.clear();
}

void TestFeedback::cleanup()
{
    if (m_form) {
        m_db->Modified = false;
        m_form.reset();
    }
    m_db.reset();
    QCOMPARE(MessageBoxSeam::PendingAnswers(), 0);
    MessageBoxSeam::Clear();
    BatchConfirmSeam::Clear();
}

void TestFeedback::MakeWindow()
{
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
    m_db->InformationHandler = [](const QString& text) { QFAIL(qPrintable(text)); };
    const QSqlDatabase db = m_db->Connection();
    Exec(db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('No', 5, '7')");
    Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('first')");
    Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('second')");
    Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('named')");
    Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'A', 0)");
    Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 1, 2, 'B', 0)");
    Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 2, 4, NULL, 1)");
    Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (3, 1, 1, NULL, 0)");
    Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (3, 2, 2, '_x', 0)");
    m_db->RefreshTarvolinDB();
    m_db->Modified = false;
    m_form = std::make_unique<TFormMain>();
    m_form->SetCommandLine({QStringLiteral("tarvolin")});
    m_form->SetRecentListPath(m_dir->filePath(QStringLiteral("none.xbel")));
    m_form->SetExamplesFolder(m_dir->filePath(QStringLiteral("examples")));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

QStringList TestFeedback::MakeFiles(const QStringList& names) const
{
    QStringList paths;
    for (const QString& name : names) {
        QFile file(m_dir->filePath(name));
        if (!file.open(QIODevice::NewOnly))
            qFatal("cannot create %s", qPrintable(file.fileName()));
        file.write(name.toUtf8());
        paths << file.fileName();
    }
    return paths;
}

QPoint TestFeedback::PatternCenter(int row) const
{
    TItemList* list = m_form->ControlListPatterns;
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    return list->viewport()->mapTo(m_form.get(), rect.center());
}

void TestFeedback::DragFiles(const QStringList& paths, int row)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    const QPoint over = PatternCenter(row);
    QWindow* window = m_form->windowHandle();
    QDragEnterEvent enter(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent release(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

// The title keeps its text; the desktop adds its mark while the project has unsaved changes.
void TestFeedback::titleMarksUnsavedChanges()
{
    MakeWindow();
    m_form->UpdateActions();
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tarvolin[*]"));
    QVERIFY(!m_form->isWindowModified());
    QCOMPARE(m_form->windowHandle()->title(), QStringLiteral("Tarvolin"));

    m_form->ControlListPatterns->SetSelectedIndex(0);
    m_form->UpdateActions();
    m_form->RenameDuplicate->trigger();
    m_form->UpdateActions();
    QVERIFY(m_form->isWindowModified());
    QCOMPARE(m_form->windowHandle()->title(), QStringLiteral("Tarvolin*"));

    FileDialogs::SetNextFileName(m_dir->filePath(QStringLiteral("旅行.tvx")));
    m_form->ActionFileSave->trigger();
    QCOMPARE(m_form->windowTitle(), QStringLiteral("旅行.tvx[*] - Tarvolin"));
    QVERIFY(!m_form->isWindowModified());
    QCOMPARE(m_form->windowHandle()->title(), QStringLiteral("旅行.tvx - Tarvolin"));
}

// The Help menu, last in the bar: the keys, the user guide, About (no longer under File).
void TestFeedback::helpMenu()
{
    MakeWindow();
    const QList<QAction*> menus = m_form->menuBar()->actions();
    QCOMPARE(menus.last()->text(), QStringLiteral("ヘルプ(&H)"));
    const QList<QAction*> help = menus.last()->menu()->actions();
    QCOMPARE(help.size(), 4);
    QCOMPARE(help.at(0), m_form->ActionShortcuts);
    QCOMPARE(help.at(1), m_form->ActionUserGuide);
    QVERIFY(help.at(2)->isSeparator());
    QCOMPARE(help.at(3), m_form->ActionAbout);
    QCOMPARE(m_form->ActionAbout->text(), QStringLiteral("バージョン情報(&V)"));
    QVERIFY(!menus.first()->menu()->actions().contains(m_form->ActionAbout));

    // The shortcuts, as the dialog lists them.
    QList<QPair<QString, QString>> rows;
    QTimer::singleShot(0, this, [&rows] {
        auto* dialog = qobject_cast<TShortcutsDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (int row = 0; row < dialog->Table()->rowCount(); ++row)
            rows.append({dialog->Table()->item(row, 0)->text(), dialog->Table()->item(row, 1)->text()});
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    m_form->ActionShortcuts->trigger();
    for (const QPair<QString, QString>& row :
         QList<QPair<QString, QString>> {{"開く", "Ctrl+O"},
                                         {"名前を変更", "F2"},
                                         {"元に戻す", "Ctrl+Z"},
                                         {"やり直し", "Ctrl+Y、Ctrl+Shift+Z"},
                                         {"選択中のパターンや変数を編集", "Enter"}})
        QVERIFY2(rows.contains(row), qPrintable(row.first + QStringLiteral(" ") + row.second));
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // The user guide goes to the desktop; one that is not there is said so.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "OpenUrl");
    const QString guide = MakeFiles({"user-guide.md"}).first();
    m_form->SetUserGuide(guide);
    m_form->ActionUserGuide->trigger();
    QCOMPARE(m_opened, QList<QUrl> {QUrl::fromLocalFile(guide)});
    QCOMPARE(m_form->ActionUserGuide->shortcut(), QKeySequence(QKeySequence::HelpContents));
    m_form->SetUserGuide(m_dir->filePath(QStringLiteral("gone.md")));
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    m_form->ActionUserGuide->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(m_opened.size(), 1);
    QVERIFY(MessageBoxSeam::Shown().at(0).Text.startsWith(QStringLiteral("ユーザー ガイドが見つかりません。")));
}

// "パターン組合結果： A.jpg" stays; the next line names the name the item really gets.
void TestFeedback::singleConfirmationNamesTheFinalName()
{
    MakeWindow();
    const QString item = MakeFiles({"x.jpg", "A.jpg", "A (1).jpg"}).first();
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    DragFiles({item}, 0);
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    const QStringList lines = MessageBoxSeam::Shown().at(0).Text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.mid(3, 2), (QStringList {"パターン組合結果： A.jpg", "変更後のファイル名： A (2).jpg"}));
    QCOMPARE(lines.last(), QStringLiteral("※ すでに同じ名前がある場合、変更後の名前に括弧付きの数値を付加します。"));
    QCOMPARE(Files(), (QStringList {"A (1).jpg", "A (2).jpg", "A.jpg"}));
}

void TestFeedback::statusTellsWhatHappened()
{
    MakeWindow();
    BatchConfirmSeam::PushAnswer(true);
    DragFiles(MakeFiles({"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"}), 1);
    QCOMPARE(Files(), (QStringList {"B07.jpg", "B08.jpg", "B09.jpg"}));
    QCOMPARE(m_form->StatusNote(), QStringLiteral("3 件の名前を変更しました。"));
    m_form->UpdateActions();
    m_form->ActionUndo->trigger();
    QCOMPARE(m_form->StatusNote(), QStringLiteral("3 件の名前を元に戻しました。"));
    m_form->UpdateActions();
    m_form->ActionRedo->trigger();
    QCOMPARE(m_form->StatusNote(), QStringLiteral("3 件の名前の変更をやり直しました。"));

    MessageBoxSeam::PushAnswer(TModalResult::OK);
    DragFiles(MakeFiles({"x.jpg"}), 0);
    QCOMPARE(m_form->StatusNote(), QStringLiteral("「x.jpg」の名前を「A.jpg」に変更しました。"));

    // A step of the project's rows is named as the undo menu names it.
    m_form->ControlListPatterns->SetSelectedIndex(0);
    m_form->UpdateActions();
    m_form->RenameDuplicate->trigger();
    m_form->UpdateActions();
    m_form->ActionUndo->trigger();
    QCOMPARE(m_form->StatusNote(), QStringLiteral("「パターンの複製」を元に戻しました。"));
    m_form->UpdateActions();
    m_form->ActionRedo->trigger();
    QCOMPARE(m_form->StatusNote(), QStringLiteral("「パターンの複製」をやり直しました。"));
}

void TestFeedback::statusTellsWhatRecoveryPutBack()
{
    const QStringList items = MakeFiles({"a.jpg", "b.jpg"});
    {
        const TJournal journal;
        TJournalWriter writer(&journal, TJournalKind::Rename, 0, {}, QStringLiteral("second"));
        QVERIFY(writer.Begin({{items[0], m_dir->filePath("B07.jpg")}, {items[1], m_dir->filePath("B08.jpg")}}));
        QVERIFY(QFile::rename(items[0], m_dir->filePath("B07.jpg")));
        writer.Moved(0, items[0], m_dir->filePath("B07.jpg"));
        // The process died here.
    }
    MessageBoxSeam::PushAnswer(TModalResult::Yes);
    MakeWindow();
    QCOMPARE(Files(), (QStringList {"a.jpg", "b.jpg"}));
    QCOMPARE(m_form->StatusNote(), QStringLiteral("途中で終わっていた名前の変更の 1 件を元の名前に戻しました。"));
}

// Before anything is dragged or held, a sample is the pattern's own parts, without the bare "."
// of the stand-in name; after a drop it is composed for the item under its new name.
void TestFeedback::samplesFollowTheItem()
{
    MakeWindow();
    QCOMPARE(m_form->PatternSampleForDrawing(1), QStringLiteral("A"));
    QCOMPARE(m_form->PatternSampleForDrawing(3), QStringLiteral("元ファイル名_x"));

    MessageBoxSeam::PushAnswer(TModalResult::OK);
    DragFiles(MakeFiles({"a.jpg"}), 2);
    QCOMPARE(Files(), QStringList {"a_x.jpg"});
    QCOMPARE(m_form->PatternSampleForDrawing(3), QStringLiteral("a_x_x.jpg"));
    // Undo gives the item its old name, and the samples follow it there.
    m_form->UpdateActions();
    m_form->ActionUndo->trigger();
    QCOMPARE(Files(), QStringList {"a.jpg"});
    QCOMPARE(m_form->PatternSampleForDrawing(3), QStringLiteral("a_x.jpg"));
}

// The table says which order it used and why; a date order shows the dates it went by.
void TestFeedback::batchTableTellsItsOrderAndDates()
{
    MakeWindow();
    const QDateTime day(QDate(2024, 5, 1), QTime(12, 0, 5));
    const QStringList items = MakeFiles({"b.jpg", "a.jpg"});
    QVERIFY(ItemTimes::SetModificationTime(items[0], day));
    QVERIFY(ItemTimes::SetModificationTime(items[1], day.addDays(1)));

    BatchConfirmSeam::PushAnswerAfter(false, [](TBatchConfirmDialog& dialog) {
        QCOMPARE(dialog.OrderReasonLabel()->text(), QStringLiteral("既定の順番"));
        dialog.OrderBox()->setFocus();
        QTest::keyClick(dialog.OrderBox(), Qt::Key_End);
    });
    DragFiles(items, 1);
    BatchConfirmSeam::PushAnswer(false);
    DragFiles(items, 1);

    QCOMPARE(BatchConfirmSeam::Shown().size(), 2);
    // Chosen in the table: the list shows it, the reason goes.
    const TShownBatchConfirm& chosen = BatchConfirmSeam::Shown().at(0);
    QCOMPARE(chosen.Order, QStringLiteral("更新日時順"));
    QCOMPARE(chosen.OrderReason, QString());
    QCOMPARE(chosen.DateHeader, QStringLiteral("更新日時"));
    QCOMPARE(chosen.Dates, (QStringList {"2024/05/01 12:00:05", "2024/05/02 12:00:05"}));
    QCOMPARE(chosen.Rows.at(0).at(1), QStringLiteral("b.jpg"));
    // The next table keeps it, and says so.
    const TShownBatchConfirm& next = BatchConfirmSeam::Shown().at(1);
    QCOMPARE(next.Order, QStringLiteral("更新日時順"));
    QCOMPARE(next.OrderReason, QStringLiteral("前回の順番"));
    QCOMPARE(next.DateHeader, QStringLiteral("更新日時"));
    QCOMPARE(next.Dates, chosen.Dates);
    QCOMPARE(next.Headers, (QStringList {"", "現在の名前", "変更後の名前", "フォルダ"}));
    QCOMPARE(Files(), (QStringList {"a.jpg", "b.jpg"}));
}

// The program run from the build tree (scripts/run.sh) finds the examples and the user guide
// where the installed one finds its own.
void TestFeedback::buildTreeHasExamplesAndGuide()
{
    const QString program = QStringLiteral(TARVOLIN_PROGRAM_FOLDER);
    const QStringList examples
        = QDir(DataFolder::ExamplesBeside(program)).entryList({QStringLiteral("*.tvx")}, QDir::Files);
    QVERIFY2(examples.contains(QStringLiteral("photo-date-counter.tvx")), qPrintable(examples.join(u' ')));
    const QString guide = DataFolder::UserGuideBeside(program);
    QVERIFY2(QFileInfo(guide).isFile(), qPrintable(guide));
    QVERIFY(QFileInfo(QFileInfo(guide).dir().filePath(QStringLiteral("mainwindow.png"))).isFile());
}

void TestFeedback::greyedMenusSayWhy()
{
    MakeWindow();
    QVERIFY(!m_form->MenuItemExamples->isEnabled());
    QCOMPARE(m_form->MenuItemExamples->menuAction()->statusTip(),
             QStringLiteral("サンプルのプロジェクトが見つかりません（%1）。")
                 .arg(QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("examples")))));
    QVERIFY(!m_form->MenuItemRecent->isEnabled());
    QCOMPARE(m_form->MenuItemRecent->menuAction()->statusTip(),
             QStringLiteral("最近開いたプロジェクトはまだありません。"));
}

QTEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
