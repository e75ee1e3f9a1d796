#include "../support/ItemContrast.h"
#include "../support/ItemTimes.h"
#include "BatchConfirmDialog.h"
#include "BusyCursor.h"
#include "FileDialogs.h"
#include "HistoryDialog.h"
#include "ItemList.h"
#include "JournalUndo.h"
#include "ListItemDelegates.h"
#include "MessageBox.h"
#include "PlanProgressBox.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoStack>
#include <QUrl>
#include <memory>

namespace {

void Exec(const QSqlDatabase& database, const QString& sql)
{
    QSqlQuery query(database);
    QVERIFY2(query.exec(sql), qPrintable(sql));
}

QString VariableData(int vId)
{
    QSqlQuery query(DataBase->Connection());
    query.exec(QStringLiteral("SELECT Data FROM VariablesTable WHERE vId = %1").arg(vId));
    return query.next() ? query.value(0).toString() : QString();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void actionsFollowSelections();
    void titleFollowsOpenAndSaveAs();
    void failedOpenKeepsTitleAndFile();
    void openWithUnsavedChangesOffersSaveAs();
    void closeQuestion_data();
    void closeQuestion();
    void commandLine_data();
    void commandLine();
    void recentFiles();
    void variableInUseIsNotDeleted_data();
    void variableInUseIsNotDeleted();
    void fileDropRenamesAfterMarkedPattern();
    void cancelledDropChangesNothing();
    void projectFileDroppedAnywhereOpens_data();
    void projectFileDroppedAnywhereOpens();
    void dropWithoutMarkedPatternDoesNothing();
    void dropOfSeveralItems_data();
    void dropOfSeveralItems();
    void severalItemsWithTakenNamesAndFailures();
    void orderChosenInTheTable();
    void cancelledPlanChangesNothing_data();
    void cancelledPlanChangesNothing();
    void heldItemsReadTheirDatesWithProgress();
    void longBatchShowsProgressAndStops_data();
    void longBatchShowsProgressAndStops();
    void undoAndRedoOfDrops_data();
    void undoAndRedoOfDrops();
    void undoLeavesItemsItCannotMoveBack();
    void undoLeavesAnItemPutInThePlace();
    void longUndoShowsProgressAndStops();
    void historyWindowByPointerAndKeys();
    void interruptedBatchIsOfferedBack_data();
    void interruptedBatchIsOfferedBack();
    void interruptedUndoIsGoneOnWith();
    void openClearsUndoSteps_data();
    void openClearsUndoSteps();
    void dropEffect_data();
    void dropEffect();
    void samplesFollowDragFromEntry_data();
    void samplesFollowDragFromEntry();
    void statusBarShowsHintUnderDrag_data();
    void statusBarShowsHintUnderDrag();
    void itemTextsReadable_data();
    void itemTextsReadable();
    void pathIsFirstLocalUrl_data();
    void pathIsFirstLocalUrl();
    void itemButtonDeletesItsOwnItem();
    void reopenSelectsFirstRow_data();
    void reopenSelectsFirstRow();
    void noMenuOverBars_data();
    void noMenuOverBars();
    void designedSizes();
    void hoverMovesNothing_data();
    void hoverMovesNothing();
    void errorsAreReportedWhereTheyArise_data();
    void errorsAreReportedWhereTheyArise();

private:
    // Patterns "first" (text A) and "second" (text B, counter), a counter variable at 7 and a
    // text variable; then the window, shown.
    void MakeStoreAndWindow(const QStringList& commandLine = {});
    QString SaveFixture(const QString& name);
    QPoint PatternCenter(int row) const;
    void DragFile(const QString& path, const QPoint& over, bool drop);
    void DragFiles(const QStringList& paths, const QPoint& over, bool drop);
    // Files in the temporary folder, each holding its own name.
    QStringList MakeFiles(const QStringList& names);
    QByteArray ReadFile(const QString& name) const;
    // Once started, user clicks Cancel on the window's progress box as soon as it shows (the
    // modal box lets events through), noting its text in labels.
    void CancelProgressWhenShown(QTimer& user, QStringList& labels);
    // The undo and redo actions' state as the window shows it once idle.
    QStringList UndoCaptions() const;
    // Sends a whole drag of urls, offering actions, and returns the effect the drop reported.
    Qt::DropAction DropUrls(const QList<QUrl>& urls, const QPoint& over, Qt::DropActions actions);

    std::unique_ptr<TDataBase> m_db;
    std::unique_ptr<TFormMain> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_information;
};

void TestMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Each test has a rename journal of its own; the window reads the variable when it is made.
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("state"))));
    MessageBoxSeam::Clear();
    BatchConfirmSeam::Clear();
    FileDialogs::ClearNextFileNames();
    m_information.clear();
}

void TestMainWindow::cleanup()
{
    if (m_form) {
        // Leave without the close question.
        m_db->Modified = false;
        m_form.reset();
    }
    m_db.reset();
    MessageBoxSeam::Clear();
    BatchConfirmSeam::Clear();
    TPlanProgressBox::SetShownAfterForTesting(-1);
}

void TestMainWindow::MakeStoreAndWindow(const QStringList& commandLine)
{
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
    m_db->InformationHandler = [this](const QString& text) { m_information << text; };
    const QSqlDatabase db = m_db->Connection();
    Exec(db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('No', 5, '7')");
    Exec(db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('Text', 2, 'x')");
    Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('first')");
    Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('second')");
    Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'A', 0)");
    Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 1, 2, 'B', 0)");
    Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 2, 4, NULL, 1)");
    m_db->RefreshTarvolinDB();

    m_form = std::make_unique<TFormMain>();
    m_form->SetCommandLine(QStringList {QStringLiteral("tarvolin")} + commandLine);
    m_form->SetRecentListPath(m_dir->filePath(QStringLiteral("none.xbel")));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

QString TestMainWindow::SaveFixture(const QString& name)
{
    const QString path = m_dir->filePath(name);
    TDataBase other(QStringLiteral("fixture-") + name);
    Exec(other.Connection(), "INSERT INTO RenamesTable (Name) VALUES ('from file')");
    Exec(other.Connection(), "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('from file', 2, 'x')");
    other.SaveToFile(path);
    return path;
}

QPoint TestMainWindow::PatternCenter(int row) const
{
    TItemList* list = m_form->ControlListPatterns;
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    return list->viewport()->mapTo(m_form.get(), rect.center());
}

void TestMainWindow::DragFile(const QString& path, const QPoint& over, bool drop)
{
    DragFiles({path}, over, drop);
}

void TestMainWindow::DragFiles(const QStringList& paths, const QPoint& over, bool drop)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    QWindow* window = m_form->windowHandle();
    QDragEnterEvent enter(over, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(over, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QVERIFY(move.isAccepted());
    QCOMPARE(move.dropAction(), Qt::CopyAction);
    if (!drop)
        return;
    QDropEvent release(over, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

QStringList TestMainWindow::MakeFiles(const QStringList& names)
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

void TestMainWindow::CancelProgressWhenShown(QTimer& user, QStringList& labels)
{
    user.setInterval(0);
    connect(&user, &QTimer::timeout, this, [this, &user, &labels] {
        auto* progress = m_form->findChild<QProgressDialog*>();
        if (progress && progress->isVisible()) {
            labels << progress->labelText();
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
            user.stop();
        }
    });
}

QByteArray TestMainWindow::ReadFile(const QString& name) const
{
    QFile file(m_dir->filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList TestMainWindow::UndoCaptions() const
{
    m_form->UpdateActions();
    QStringList captions;
    for (const QAction* action : {m_form->ActionUndo, m_form->ActionRedo})
        captions << (action->isEnabled() ? QString() : QStringLiteral("(disabled) ")) + action->text();
    return captions;
}

Qt::DropAction TestMainWindow::DropUrls(const QList<QUrl>& urls, const QPoint& over, Qt::DropActions actions)
{
    QMimeData mime;
    mime.setUrls(urls);
    QWindow* window = m_form->windowHandle();
    QDragEnterEvent enter(over, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(over, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    // Whatever the source offers, it must be let drop.
    if (!move.isAccepted())
        return Qt::TargetMoveAction;
    QDropEvent release(over, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
    return release.isAccepted() ? release.dropAction() : Qt::IgnoreAction;
}

void TestMainWindow::actionsFollowSelections()
{
    MakeStoreAndWindow();
    m_form->UpdateActions();
    QCOMPARE(m_form->RenameEdit->isEnabled(), false);
    QCOMPARE(m_form->RenameDuplicate->isEnabled(), false);
    QCOMPARE(m_form->VariableDelete->isEnabled(), false);
    QCOMPARE(m_form->RenameAdd->isEnabled(), true);
    QCOMPARE(m_form->FileOpen1->isEnabled(), true);

    m_form->ControlListPatterns->SetSelectedIndex(1);
    m_form->UpdateActions();
    QCOMPARE(m_form->RenameEdit->isEnabled(), true);
    QCOMPARE(m_form->RenameDelete->isEnabled(), true);
    QCOMPARE(m_form->VariableEdit->isEnabled(), false);
    QCOMPARE(m_form->SelectedRenameId, 2);
    QCOMPARE(m_db->Renames->CurrentRow(), 1);

    m_form->ControlListVariable->SetSelectedIndex(0);
    m_form->UpdateActions();
    QCOMPARE(m_form->VariableEdit->isEnabled(), true);
    QCOMPARE(m_form->SelectedVariableId, 1);
    // The variable pop-up's third entry edits the selected pattern.
    QCOMPARE(m_form->PopupActionBarVariables->actions(),
             (QList<QAction*> {m_form->VariableAdd, m_form->VariableDelete, m_form->RenameEdit}));
}

void TestMainWindow::titleFollowsOpenAndSaveAs()
{
    MakeStoreAndWindow();
    QCOMPARE(m_form->windowHandle()->title(), QStringLiteral("Tarvolin"));
    const QString saved = m_dir->filePath(QStringLiteral("mine.tvx"));
    FileDialogs::SetNextFileName(saved);
    m_form->FileSaveAs1->trigger();
    QCOMPARE(m_form->windowHandle()->title(), QStringLiteral("mine.tvx - Tarvolin"));
    QVERIFY(QFile::exists(saved));
    QCOMPARE(m_db->Modified, false);

    // A later save writes there without a dialog.
    const int dialogs = FileDialogs::ExecutedCount();
    Exec(m_db->Connection(), "UPDATE VariablesTable SET Data = '99' WHERE vId = 1");
    m_db->Modified = true;
    m_form->ActionFileSave->trigger();
    QCOMPARE(FileDialogs::ExecutedCount(), dialogs);
    QCOMPARE(m_db->Modified, false);

    const QString other = SaveFixture(QStringLiteral("Other.TVX"));
    FileDialogs::SetNextFileName(other);
    m_form->FileOpen1->trigger();
    QCOMPARE(m_form->windowHandle()->title(), QStringLiteral("Other.TVX - Tarvolin"));
    QCOMPARE(m_form->SaveDialog.FileName, other);
    QCOMPARE(m_db->Renames->rowCount(), 1);
}

void TestMainWindow::failedOpenKeepsTitleAndFile()
{
    MakeStoreAndWindow();
    const QString good = SaveFixture(QStringLiteral("good.tvx"));
    FileDialogs::SetNextFileName(good);
    m_form->FileOpen1->trigger();
    const QString broken = m_dir->filePath(QStringLiteral("broken.tvx"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a zip");
    file.close();

    // The store tells of the failure while it loads, under the busy pointer; none is left.
    bool busyWhileLoading = false;
    m_db->InformationHandler = [&](const QString& text) {
        m_information << text;
        busyWhileLoading = BusyCursorShown();
    };
    FileDialogs::SetNextFileName(broken);
    m_form->FileOpen1->trigger();
    QCOMPARE(m_information, QStringList {QStringLiteral("ファイルを正しく扱えませんでした。")});
    QVERIFY(busyWhileLoading);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(m_form->windowHandle()->title(), QStringLiteral("good.tvx - Tarvolin"));
    QCOMPARE(m_form->SaveDialog.FileName, good);

    // Unsaved work survives a failed open: the lists still show it, it is still unsaved, and
    // the next save writes it, not an empty project.
    Exec(m_db->Connection(), "INSERT INTO RenamesTable (Name) VALUES ('unsaved')");
    m_db->Modified = true;
    m_form->ControlListPatterns->SetSelectedIndex(0);
    m_db->RefreshTarvolinDB();
    MessageBoxSeam::PushAnswer(TModalResult::No);
    FileDialogs::SetNextFileName(broken);
    m_form->FileOpen1->trigger();
    QCOMPARE(m_db->Renames->rowCount(), 2);
    QCOMPARE(m_form->ControlListPatterns->model()->rowCount(), 2);
    QVERIFY(m_db->Modified);
    m_form->ActionFileSave->trigger();
    TDataBase saved(QStringLiteral("saved"));
    QVERIFY(saved.LoadFromFile(good));
    QCOMPARE(saved.Renames->rowCount(), 2);
    QCOMPARE(saved.Renames->FieldValue(1, QStringLiteral("Name")).toString(), QStringLiteral("unsaved"));
}

void TestMainWindow::openWithUnsavedChangesOffersSaveAs()
{
    MakeStoreAndWindow();
    const QString other = SaveFixture(QStringLiteral("other.tvx"));
    m_form->SaveDialog.FileName = m_dir->filePath(QStringLiteral("current.tvx"));
    m_db->Modified = true;

    // Yes shows the save dialog even with a current file; cancelling it still opens.
    MessageBoxSeam::PushAnswer(TModalResult::Yes);
    const int dialogs = FileDialogs::ExecutedCount();
    FileDialogs::SetNextFileName({});
    FileDialogs::SetNextFileName({});
    m_form->FileOpen1->trigger();
    QCOMPARE(FileDialogs::ExecutedCount(), dialogs + 2);
    QCOMPARE(m_form->windowHandle()->title(), QStringLiteral("Tarvolin"));
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QCOMPARE(MessageBoxSeam::Shown().at(0).Text, QStringLiteral("データが更新されています。保存しますか？"));
    QCOMPARE(MessageBoxSeam::Shown().at(0).Buttons, TMsgDlgBtn::Yes | TMsgDlgBtn::No);

    // No goes straight on to the open dialog.
    m_db->Modified = true;
    MessageBoxSeam::PushAnswer(TModalResult::No);
    FileDialogs::SetNextFileName(other);
    m_form->FileOpen1->trigger();
    QCOMPARE(m_form->windowHandle()->title(), QStringLiteral("other.tvx - Tarvolin"));
    QCOMPARE(m_db->Modified, false);
}

void TestMainWindow::closeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs");
    QTest::addColumn<bool>("closes");
    QTest::newRow("cancel stays") << int(TModalResult::Cancel) << "" << false;
    QTest::newRow("no closes") << int(TModalResult::No) << "" << true;
    QTest::newRow("yes, save dialog cancelled, stays") << int(TModalResult::Yes) << "" << false;
    QTest::newRow("yes, saved, closes") << int(TModalResult::Yes) << "closing.tvx" << true;
}

void TestMainWindow::closeQuestion()
{
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closes);
    MakeStoreAndWindow();
    m_db->Modified = true;
    MessageBoxSeam::PushAnswer(static_cast<TModalResult>(answer));
    FileDialogs::SetNextFileName(saveAs.isEmpty() ? QString() : m_dir->filePath(saveAs));
    QCOMPARE(m_form->close(), closes);
    QCOMPARE(MessageBoxSeam::Shown().at(0).Buttons, TMsgDlgBtn::Yes | TMsgDlgBtn::No | TMsgDlgBtn::Cancel);
    if (!saveAs.isEmpty())
        QVERIFY(QFile::exists(m_dir->filePath(saveAs)));

    // Without changes there is no question.
    if (!closes) {
        m_db->Modified = false;
        MessageBoxSeam::Clear();
        QVERIFY(m_form->close());
        QVERIFY(MessageBoxSeam::Shown().isEmpty());
    }
}

void TestMainWindow::commandLine_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("opens");
    QTest::newRow("capital extension") << "Project.TVX" << true;
    QTest::newRow("missing file") << "missing.tvx" << false;
    QTest::newRow("other extension") << "notes.txt" << false;
}

void TestMainWindow::commandLine()
{
    QFETCH(QString, argument);
    QFETCH(bool, opens);
    SaveFixture(QStringLiteral("Project.TVX"));
    QFile::copy(m_dir->filePath(QStringLiteral("Project.TVX")), m_dir->filePath(QStringLiteral("notes.txt")));
    MakeStoreAndWindow({m_dir->filePath(argument)});
    QCOMPARE(m_form->windowHandle()->title(),
             opens ? argument + QStringLiteral(" - Tarvolin") : QStringLiteral("Tarvolin"));
    QCOMPARE(m_db->Renames->rowCount(), opens ? 1 : 2);
    QVERIFY(m_information.isEmpty());
}

void TestMainWindow::recentFiles()
{
    const QString list = m_dir->filePath(QStringLiteral("recently-used.xbel"));
    QFile xbel(list);
    QVERIFY(xbel.open(QIODevice::WriteOnly));
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n";
    for (int i = 0; i < 12; ++i) {
        const QString path = m_dir->filePath(QStringLiteral("p%1.tvx").arg(i, 2, 10, QLatin1Char('0')));
        if (i != 11)
            QFile(path).open(QIODevice::WriteOnly);
        text += QStringLiteral("<bookmark href=\"%1\" added=\"2026-01-01T00:00:00Z\" modified=\"2026-01-%2T00:00:00Z\" "
                               "visited=\"2026-01-01T00:00:00Z\"/>\n")
                    .arg(QUrl::fromLocalFile(path).toString())
                    .arg(i + 2, 2, 10, QLatin1Char('0'))
                    .toUtf8();
    }
    text += "<bookmark href=\"file:///tmp/photo.jpg\" modified=\"2026-02-01T00:00:00Z\"/>\n</xbel>\n";
    xbel.write(text);
    xbel.close();

    m_db = std::make_unique<TDataBase>(QStringLiteral("recent"));
    m_form = std::make_unique<TFormMain>();
    m_form->SetCommandLine({});
    m_form->SetRecentListPath(list);
    m_form->show();

    const QList<QAction*> entries = m_form->MenuItemRecent->actions();
    QCOMPARE(entries.size(), 10);
    QVERIFY(m_form->MenuItemRecent->isEnabled());
    // Newest first; the newest names a file that has gone.
    QCOMPARE(entries.at(0)->text(), QStringLiteral("p11.tvx"));
    QCOMPARE(entries.at(0)->isEnabled(), false);
    QCOMPARE(entries.at(1)->text(), QStringLiteral("p10.tvx"));
    QCOMPARE(entries.at(1)->toolTip(), m_dir->filePath(QStringLiteral("p10.tvx")));
    QCOMPARE(entries.at(1)->isEnabled(), true);
    QCOMPARE(entries.at(9)->text(), QStringLiteral("p02.tvx"));
}

void TestMainWindow::variableInUseIsNotDeleted_data()
{
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QString>("named");
    QTest::newRow("one pattern") << QStringList {"second"} << "「second」";
    QTest::newRow("in list order") << QStringList {"first", "second"} << "「first」、「second」";
    QTest::newRow("the rest counted") << QStringList {"first", "second", "u3", "u4", "u5", "u6", "u7"}
                                      << "「first」、「second」、「u3」、「u4」、「u5」 ほか 2 件";
}

// The refusal stays as it was; a second line names the patterns that use the variable.
void TestMainWindow::variableInUseIsNotDeleted()
{
    QFETCH(QStringList, users);
    QFETCH(QString, named);
    MakeStoreAndWindow();
    const QSqlDatabase db = m_db->Connection();
    for (const QString& name : users.mid(2))
        Exec(db, QStringLiteral("INSERT INTO RenamesTable (Name) VALUES ('%1')").arg(name));
    // "first" links the counter twice; it is named once.
    if (users.contains(QStringLiteral("first"))) {
        Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 2, 4, NULL, 1)");
        Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 3, 4, NULL, 1)");
    }
    Exec(db,
         "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) SELECT rId, 1, 4, NULL, 1 FROM RenamesTable "
         "WHERE rId > 2");
    m_db->RefreshTarvolinDB();
    m_db->Modified = false;

    m_form->ControlListVariable->SetSelectedIndex(0);
    m_form->UpdateActions();
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    m_form->VariableDelete->trigger();
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QCOMPARE(MessageBoxSeam::Shown().at(0).Text,
             QStringLiteral("削除できません(使用中など)。\n使用しているパターン： ") + named);
    QCOMPARE(m_db->Variables->rowCount(), 2);
    QCOMPARE(m_db->Modified, false);

    m_form->ControlListVariable->SetSelectedIndex(1);
    m_form->VariableDelete->trigger();
    QCOMPARE(m_db->Variables->rowCount(), 1);
    QCOMPARE(m_db->Modified, true);
}

void TestMainWindow::fileDropRenamesAfterMarkedPattern()
{
    MakeStoreAndWindow();
    const QString item = m_dir->filePath(QStringLiteral("photo.jpeg"));
    QVERIFY(QFile(item).open(QIODevice::WriteOnly));

    DragFile(item, PatternCenter(1), false);
    QCOMPARE(m_db->SourceFileName, item);
    QCOMPARE(m_form->DropIndex, 1);
    // Every sample shows what this very item would be called.
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("A.jpeg"));

    MessageBoxSeam::PushAnswer(TModalResult::OK);
    DragFile(item, PatternCenter(1), true);
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QVERIFY(MessageBoxSeam::Shown().at(0).Text.endsWith(QStringLiteral("パターン組合結果： B07.jpeg")));
    QCOMPARE(MessageBoxSeam::Shown().at(0).Buttons, TMsgDlgBtn::OK | TMsgDlgBtn::Cancel);
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("B07.jpeg"))));
    QVERIFY(!QFile::exists(item));
    // The lists were reloaded: the counter shows its new value, the pattern stays selected.
    QCOMPARE(m_db->Variables->FieldValue(0, QStringLiteral("Data")).toString(), QStringLiteral("8"));
    QCOMPARE(m_form->ControlListPatterns->SelectedIndex(), 1);
}

void TestMainWindow::cancelledDropChangesNothing()
{
    MakeStoreAndWindow();
    const QString item = m_dir->filePath(QStringLiteral("photo.jpeg"));
    QVERIFY(QFile(item).open(QIODevice::WriteOnly));
    MessageBoxSeam::PushAnswer(TModalResult::Cancel);
    DragFile(item, PatternCenter(1), true);
    QVERIFY(QFile::exists(item));
    QCOMPARE(VariableData(1), QStringLiteral("7"));
    QCOMPARE(m_db->Modified, false);
    QCOMPARE(m_form->ControlListPatterns->SelectedIndex(), 1);
    QCOMPARE(m_form->UndoStack->count(), 0);
}

void TestMainWindow::projectFileDroppedAnywhereOpens_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer"); // to the unsaved-changes question, None when none is asked
    QTest::addColumn<QString>("saveAs"); // the save dialog's answer, when one is shown
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("saved"); // the unsaved work was written to current.tvx
    QTest::newRow("no changes, no question") << false << int(TModalResult::None) << "" << true << false;
    QTest::newRow("yes saves, then opens") << true << int(TModalResult::Yes) << "current.tvx" << true << true;
    QTest::newRow("yes, save dialog cancelled, stays") << true << int(TModalResult::Yes) << "" << false << false;
    QTest::newRow("no opens without saving") << true << int(TModalResult::No) << "" << true << false;
    QTest::newRow("cancel keeps the project") << true << int(TModalResult::Cancel) << "" << false << false;
}

void TestMainWindow::projectFileDroppedAnywhereOpens()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, opens);
    QFETCH(bool, saved);
    MakeStoreAndWindow();
    const QString project = SaveFixture(QStringLiteral("Dropped.TvX"));
    m_db->Modified = modified;
    if (answer != int(TModalResult::None))
        MessageBoxSeam::PushAnswer(static_cast<TModalResult>(answer));
    FileDialogs::SetNextFileName(saveAs.isEmpty() ? QString() : m_dir->filePath(saveAs));
    // Over the variable list, with no pattern marked.
    TItemList* variables = m_form->ControlListVariable;
    DragFile(project, variables->mapTo(m_form.get(), variables->rect().center()), true);
    if (modified) {
        QCOMPARE(MessageBoxSeam::Shown().size(), 1);
        QCOMPARE(MessageBoxSeam::Shown().at(0).Text, QStringLiteral("データが更新されています。保存しますか？"));
        QCOMPARE(MessageBoxSeam::Shown().at(0).Buttons, TMsgDlgBtn::Yes | TMsgDlgBtn::No | TMsgDlgBtn::Cancel);
    } else {
        QVERIFY(MessageBoxSeam::Shown().isEmpty());
    }
    QCOMPARE(m_form->windowHandle()->title(),
             opens ? QStringLiteral("Dropped.TvX - Tarvolin") : QStringLiteral("Tarvolin"));
    QCOMPARE(m_db->Renames->FieldValue(0, QStringLiteral("Name")).toString(),
             opens ? QStringLiteral("from file") : QStringLiteral("first"));
    QCOMPARE(m_db->Modified, !opens);
    QCOMPARE(QFile::exists(m_dir->filePath(QStringLiteral("current.tvx"))), saved);
    QVERIFY(QFile::exists(project));
}

void TestMainWindow::dropWithoutMarkedPatternDoesNothing()
{
    MakeStoreAndWindow();
    const QString item = m_dir->filePath(QStringLiteral("photo.jpeg"));
    QVERIFY(QFile(item).open(QIODevice::WriteOnly));
    TItemList* variables = m_form->ControlListVariable;
    DragFile(item, variables->mapTo(m_form.get(), variables->rect().center()), true);
    QCOMPARE(m_form->DropIndex, -1);
    QVERIFY(MessageBoxSeam::Shown().isEmpty());
    QVERIFY(QFile::exists(item));
}

void TestMainWindow::dropOfSeveralItems_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// Three photos dragged in the file manager's selection order, not in name order.
void TestMainWindow::dropOfSeveralItems()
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
void TestMainWindow::orderChosenInTheTable()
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

void TestMainWindow::cancelledPlanChangesNothing_data()
{
    QTest::addColumn<bool>("inTable");
    QTest::newRow("plan of the drop") << false;
    QTest::newRow("plan of another order in the table") << true;
}

// A plan shows its progress once it takes longer than a moment (here at once) and can be
// stopped: a stopped drop leaves items, counters and project as they were; a stopped plan of
// another order leaves the table and its order, and OK renames in that order.
void TestMainWindow::cancelledPlanChangesNothing()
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
void TestMainWindow::heldItemsReadTheirDatesWithProgress()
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
void TestMainWindow::severalItemsWithTakenNamesAndFailures()
{
    MakeStoreAndWindow();
    const QString project = SaveFixture(QStringLiteral("a.tvx"));
    const QStringList items = MakeFiles({"b.jpg", "c.jpg"});
    MakeFiles({"B08.jpg"});

    BatchConfirmSeam::PushAnswer(true, [&] { QFile::remove(items[1]); });
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    DragFiles({items[1], project, items[0]}, PatternCenter(1), true);

    QCOMPARE(m_form->windowHandle()->title(), QStringLiteral("Tarvolin"));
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

void TestMainWindow::longBatchShowsProgressAndStops_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("cancelAt"); // -1: never
    QTest::newRow("200 items, no progress") << 200 << -1;
    QTest::newRow("250 items, cancelled") << 250 << 100;
}

// More than 200 items show their progress; Cancel stops the batch between two items.
void TestMainWindow::longBatchShowsProgressAndStops()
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

void TestMainWindow::undoAndRedoOfDrops_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("renamed");
    QTest::addColumn<QString>("step");
    QTest::newRow("one item") << QStringList {"photo.jpeg"} << QStringList {"B07.jpeg"} << "1 件の名前変更";
    QTest::newRow("a batch") << QStringList {"IMG_10.jpg", "IMG_2.jpg", "IMG_1.jpg"}
                             << QStringList {"B07.jpg", "B08.jpg", "B09.jpg"} << "3 件の名前変更";
}

// A drop is one step: undo gives every item its old name and the counter its value before the
// drop; redo gives the drop's names and the counter's value after it again.
void TestMainWindow::undoAndRedoOfDrops()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, renamed);
    QFETCH(QString, step);
    MakeStoreAndWindow();
    const QString undo = QStringLiteral("元に戻す(&U)");
    const QString redo = QStringLiteral("やり直し(&R)");
    QCOMPARE(UndoCaptions(), (QStringList {"(disabled) " + undo, "(disabled) " + redo}));
    QCOMPARE(m_form->ActionUndo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(
        m_form->ActionRedo->shortcuts(),
        (QList<QKeySequence> {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    QCOMPARE(m_form->ActionUndo->statusTip(), QStringLiteral("直前のファイル名の変更を元に戻します。"));
    QVERIFY(!m_form->ActionUndo->icon().isNull() && !m_form->ActionRedo->icon().isNull());
    // The Edit menu stands between File and Pattern.
    QStringList menus;
    for (const QAction* menu : m_form->menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus, (QStringList {"ファイル(&F)", "編集(&E)", "パターン(&P)", "変数(&V)", "ヘルプ(&H)"}));
    // Undo and redo come first; pasting the items to rename follows; the history is last.
    const QList<QAction*> editActions = m_form->menuBar()->actions().at(1)->menu()->actions();
    QCOMPARE(editActions.mid(0, 2), (QList<QAction*> {m_form->ActionUndo, m_form->ActionRedo}));
    QVERIFY(editActions.last()->isSeparator() == false);
    QVERIFY(editActions[editActions.size() - 2]->isSeparator());
    QCOMPARE(editActions.last(), m_form->ActionHistory);
    QCOMPARE(m_form->ActionHistory->text(), QStringLiteral("履歴(&H)..."));

    const QStringList items = MakeFiles(names);
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    BatchConfirmSeam::PushAnswer(true);
    DragFiles(items, PatternCenter(1), true);
    const auto files = [this] { return QDir(m_dir->path()).entryList(QDir::Files, QDir::Name); };
    QCOMPARE(files(), renamed);
    const QString after = QString::number(7 + names.size());
    QCOMPARE(VariableData(1), after);
    QCOMPARE(UndoCaptions(), (QStringList {"元に戻す: " + step + "(&U)", "(disabled) " + redo}));

    m_db->Modified = false;
    m_form->ActionUndo->trigger();
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(files(), sorted);
    for (const QString& name : names)
        QCOMPARE(ReadFile(name), name.toUtf8());
    QCOMPARE(VariableData(1), QStringLiteral("7"));
    // The lists were reloaded and show the counter put back.
    QCOMPARE(m_db->Variables->FieldValue(0, QStringLiteral("Data")).toString(), QStringLiteral("7"));
    QVERIFY(m_db->Modified);
    QCOMPARE(UndoCaptions(), (QStringList {"(disabled) " + undo, "やり直し: " + step + "(&R)"}));

    m_db->Modified = false;
    m_form->ActionRedo->trigger();
    QCOMPARE(files(), renamed);
    QCOMPARE(ReadFile(renamed.last()), items.first().section(u'/', -1).toUtf8());
    QCOMPARE(m_db->Variables->FieldValue(0, QStringLiteral("Data")).toString(), after);
    QVERIFY(m_db->Modified);
    QCOMPARE(UndoCaptions(), (QStringList {"元に戻す: " + step + "(&U)", "(disabled) " + redo}));
    QCOMPARE(MessageBoxSeam::Shown().size(), names.size() == 1 ? 1 : 0);
}

// An item whose old name was taken meanwhile, or which is gone, stays and is reported; the rest
// go back. A redo moves only the items that went back, numbered when their name was taken.
void TestMainWindow::undoLeavesItemsItCannotMoveBack()
{
    MakeStoreAndWindow();
    const QStringList items = MakeFiles({"IMG_1.jpg", "IMG_2.jpg", "IMG_10.jpg"});
    BatchConfirmSeam::PushAnswer(true);
    DragFiles(items, PatternCenter(1), true);
    QCOMPARE(ReadFile("B08.jpg"), QByteArray("IMG_2.jpg"));
    MakeFiles({"IMG_2.jpg"});
    QVERIFY(QFile::remove(m_dir->filePath("B09.jpg")));

    MessageBoxSeam::PushAnswer(TModalResult::OK);
    m_form->UpdateActions();
    m_form->ActionUndo->trigger();
    QCOMPARE(ReadFile("IMG_1.jpg"), QByteArray("IMG_1.jpg"));
    QCOMPARE(ReadFile("B08.jpg"), QByteArray("IMG_2.jpg"));
    QCOMPARE(ReadFile("IMG_2.jpg"), QByteArray("IMG_2.jpg"));
    QCOMPARE(VariableData(1), QStringLiteral("7"));
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    const TShownMessage& report = MessageBoxSeam::Shown().at(0);
    QCOMPARE(report.Kind, TMsgDlgType::Information);
    QCOMPARE(report.Window, m_form.get());
    // Last item first, as they were tried, each with the old name it was to get back.
    const QStringList lines = report.Text.split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("2 件の名前を変更できませんでした。"));
    QVERIFY2(lines[1].startsWith(QStringLiteral("「B09.jpg」 → 「IMG_10.jpg」： "))
                 && lines[2].startsWith(QStringLiteral("「B08.jpg」 → 「IMG_2.jpg」： ")),
             qPrintable(report.Text));
    // Redo moves the one item that went back; the step's two others stay where they are.
    QCOMPARE(UndoCaptions(), (QStringList {"(disabled) 元に戻す(&U)", "やり直し: 1 件の名前変更(&R)"}));

    MakeFiles({"B07.jpg"});
    MessageBoxSeam::Clear();
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    m_form->UpdateActions();
    m_form->ActionRedo->trigger();
    QCOMPARE(ReadFile("B07 (1).jpg"), QByteArray("IMG_1.jpg"));
    QCOMPARE(ReadFile("B08.jpg"), QByteArray("IMG_2.jpg"));
    QCOMPARE(VariableData(1), QStringLiteral("10"));
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QCOMPARE(
        MessageBoxSeam::Shown().at(0).Text,
        QStringLiteral("1 件はすでに同じ名前があるため、括弧付きの数値を付加しました。\n「IMG_1.jpg」： B07 (1).jpg"));
    QCOMPARE(UndoCaptions(), (QStringList {"元に戻す: 3 件の名前変更(&U)", "(disabled) やり直し(&R)"}));

    // The next undo starts from the numbered name; the item whose old name is taken still stays.
    MessageBoxSeam::Clear();
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    m_form->UpdateActions();
    m_form->ActionUndo->trigger();
    QCOMPARE(ReadFile("IMG_1.jpg"), QByteArray("IMG_1.jpg"));
    QCOMPARE(ReadFile("B08.jpg"), QByteArray("IMG_2.jpg"));
    QVERIFY(MessageBoxSeam::Shown().at(0).Text.startsWith(QStringLiteral("2 件の名前を変更できませんでした。")));
}

// Renamed, then moved away and another file put at the new name: Ctrl+Z leaves that file and
// says why; the other item goes back.
void TestMainWindow::undoLeavesAnItemPutInThePlace()
{
    MakeStoreAndWindow();
    const QStringList items = MakeFiles({"IMG_1.jpg", "IMG_2.jpg"});
    BatchConfirmSeam::PushAnswer(true);
    DragFiles(items, PatternCenter(1), true);
    QCOMPARE(ReadFile("B07.jpg"), QByteArray("IMG_1.jpg"));
    QVERIFY(QFile::rename(m_dir->filePath("B07.jpg"), m_dir->filePath("elsewhere.jpg")));
    MakeFiles({"B07.jpg"});

    MessageBoxSeam::PushAnswer(TModalResult::OK);
    m_form->UpdateActions();
    QTest::keyClick(m_form.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ReadFile("IMG_2.jpg"), QByteArray("IMG_2.jpg"));
    QCOMPARE(ReadFile("B07.jpg"), QByteArray("B07.jpg"));
    QVERIFY(!QFile::exists(m_dir->filePath("IMG_1.jpg")));
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QCOMPARE(MessageBoxSeam::Shown().at(0).Text,
             QStringLiteral(
                 "1 件の名前を変更できませんでした。\n「B07.jpg」 → 「IMG_1.jpg」： 別の項目に置き換えられています"));
}

// Undoing a long drop shows the drop's progress, and Cancel stops it between two items: the items
// not reached keep their new names, and a redo takes back only those that went back.
void TestMainWindow::longUndoShowsProgressAndStops()
{
    MakeStoreAndWindow();
    QStringList names;
    for (int i = 1; i <= 250; ++i)
        names << QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0'));
    const QStringList items = MakeFiles(names);
    BatchConfirmSeam::PushAnswer(true);
    DragFiles(items, PatternCenter(1), true);
    QCOMPARE(QDir(m_dir->path()).entryList({"B*.txt"}, QDir::Files).size(), 250);

    int shownMaximum = 0;
    QTimer user;
    user.setInterval(0);
    connect(&user, &QTimer::timeout, this, [&] {
        auto* progress = m_form->findChild<QProgressDialog*>();
        if (progress && progress->isVisible()) {
            shownMaximum = progress->maximum();
            if (progress->value() >= 100) {
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                user.stop();
            }
        }
    });
    user.start();
    m_form->UpdateActions();
    m_form->ActionUndo->trigger();
    user.stop();
    QCOMPARE(shownMaximum, 250);
    const int restored = static_cast<int>(QDir(m_dir->path()).entryList({"f*.txt"}, QDir::Files).size());
    QVERIFY2(restored >= 100 && restored < 250, qPrintable(QString::number(restored)));
    QCOMPARE(QDir(m_dir->path()).entryList({"B*.txt"}, QDir::Files).size(), 250 - restored);
    // Last first: the last items went back, the first ones wait.
    QCOMPARE(ReadFile(names.last()), names.last().toUtf8());
    QCOMPARE(ReadFile("B07.txt"), QByteArray("f001.txt"));

    m_form->UpdateActions();
    m_form->ActionRedo->trigger();
    QCOMPARE(QDir(m_dir->path()).entryList({"B*.txt"}, QDir::Files).size(), 250);
}

// The history window, opened from the Edit menu: the batches newest first, the items of the
// one clicked, the arrow keys between batches, an older batch undone, the history cleared.
void TestMainWindow::historyWindowByPointerAndKeys()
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

void TestMainWindow::interruptedBatchIsOfferedBack_data()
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
void TestMainWindow::interruptedBatchIsOfferedBack()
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
void TestMainWindow::interruptedUndoIsGoneOnWith()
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

void TestMainWindow::openClearsUndoSteps_data()
{
    QTest::addColumn<bool>("readable");
    QTest::newRow("a project") << true;
    // The store stays as it was, and so do its steps.
    QTest::newRow("a file that cannot be read") << false;
}

void TestMainWindow::openClearsUndoSteps()
{
    QFETCH(bool, readable);
    MakeStoreAndWindow();
    const QString item = MakeFiles({"photo.jpeg"}).first();
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    DragFile(item, PatternCenter(1), true);
    m_form->UpdateActions();
    m_form->ActionUndo->trigger();
    QCOMPARE(m_form->UndoStack->count(), 1);
    QVERIFY(m_form->UndoStack->canRedo());
    // Without the question about unsaved changes.
    m_db->Modified = false;

    QString project = SaveFixture(QStringLiteral("Project.tvx"));
    if (!readable) {
        project = m_dir->filePath(QStringLiteral("Broken.tvx"));
        QFile broken(project);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not an archive");
    }
    FileDialogs::SetNextFileName(project);
    m_form->FileOpen1->trigger();
    QCOMPARE(m_information.size(), readable ? 0 : 1);
    QCOMPARE(m_form->UndoStack->count(), readable ? 0 : 1);
    const QStringList captions = readable ? QStringList {"(disabled) 元に戻す(&U)", "(disabled) やり直し(&R)"}
                                          : QStringList {"(disabled) 元に戻す(&U)", "やり直し: 1 件の名前変更(&R)"};
    QCOMPARE(UndoCaptions(), captions);
    QVERIFY(QFile::exists(item));
}

void TestMainWindow::dropEffect_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<int>("answer");
    QTest::addColumn<Qt::DropAction>("effect");
    QTest::addColumn<bool>("done");
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    QTest::newRow("copy offered, OK") << "photo.jpeg" << both << int(TModalResult::OK) << Qt::CopyAction << true;
    QTest::newRow("copy offered, Cancel")
        << "photo.jpeg" << both << int(TModalResult::Cancel) << Qt::CopyAction << false;
    // A source told "move" could delete the renamed item or the old path after the rename.
    QTest::newRow("move only, OK") << "photo.jpeg" << Qt::DropActions(Qt::MoveAction) << int(TModalResult::OK)
                                   << Qt::IgnoreAction << true;
    QTest::newRow("move only, Cancel") << "photo.jpeg" << Qt::DropActions(Qt::MoveAction) << int(TModalResult::Cancel)
                                       << Qt::IgnoreAction << false;
    QTest::newRow("move only, project file")
        << "Dropped.tvx" << Qt::DropActions(Qt::MoveAction) << -1 << Qt::IgnoreAction << true;
}

void TestMainWindow::dropEffect()
{
    QFETCH(QString, file);
    QFETCH(Qt::DropActions, offered);
    QFETCH(int, answer);
    QFETCH(Qt::DropAction, effect);
    QFETCH(bool, done);
    MakeStoreAndWindow();
    const bool project = file.endsWith(QStringLiteral(".tvx"));
    const QString path = project ? SaveFixture(file) : m_dir->filePath(file);
    if (!project)
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    if (answer != -1)
        MessageBoxSeam::PushAnswer(static_cast<TModalResult>(answer));

    QCOMPARE(DropUrls({QUrl::fromLocalFile(path)}, PatternCenter(1), offered), effect);
    if (project) {
        QCOMPARE(m_form->windowHandle()->title(), file + QStringLiteral(" - Tarvolin"));
    } else {
        QCOMPARE(QFile::exists(m_dir->filePath(QStringLiteral("B07.jpeg"))), done);
        QCOMPARE(QFile::exists(path), !done);
    }
}

void TestMainWindow::samplesFollowDragFromEntry_data()
{
    QTest::addColumn<QString>("over");
    QTest::newRow("variable list") << "ControlListVariable";
    QTest::newRow("pattern tool bar") << "ActionToolBarPatterns";
    QTest::newRow("status bar") << "status bar";
}

// A drag from a file manager at the right crosses the variable list first: the samples show
// the dragged item from the moment it enters, not the item dragged before.
void TestMainWindow::samplesFollowDragFromEntry()
{
    QFETCH(QString, over);
    MakeStoreAndWindow();
    const QStringList items = MakeFiles({"before.txt", "entering.jpeg"});
    DragFile(items.at(0), PatternCenter(0), false);
    QWindow* window = m_form->windowHandle();
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);

    QWidget* widget
        = over == u"status bar" ? static_cast<QWidget*>(m_form->statusBar()) : m_form->findChild<QWidget*>(over);
    QVERIFY(widget);
    const QPoint point = widget->mapTo(m_form.get(), widget->rect().center());
    // What the pattern list draws from here on, item by item: the source each paint saw.
    QStringList paintedFor;
    struct TPaintWatch : QObject
    {
        QStringList* Seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                *Seen << DataBase->SourceFileName;
            return false;
        }
    } watch;
    watch.Seen = &paintedFor;
    m_form->ControlListPatterns->viewport()->installEventFilter(&watch);
    QCoreApplication::processEvents();
    paintedFor.clear();

    DragFile(items.at(1), point, false);
    QTRY_VERIFY2(paintedFor.contains(items.at(1)), qPrintable(paintedFor.join(u' ')));
    QCOMPARE(m_form->PatternSampleForDrawing(1), QStringLiteral("A.jpeg"));
    QCoreApplication::sendEvent(window, &leave);
}

void TestMainWindow::statusBarShowsHintUnderDrag_data()
{
    QTest::addColumn<QString>("drag");
    QTest::addColumn<QString>("over");
    QTest::addColumn<QString>("hint");
    const QString patterns = QStringLiteral("ファイルをパターンにドロップするとファイル名を変更します。");
    const QString variables = QStringLiteral("ダブルクリックで変数を編集します。");
    QTest::newRow("a file over the patterns") << "file"
                                              << "ControlListPatterns" << patterns;
    QTest::newRow("a file over the variables") << "file"
                                               << "ControlListVariable" << variables;
    QTest::newRow("a pattern over its list") << "pattern"
                                             << "ControlListPatterns" << patterns;
    QTest::newRow("a pattern over the variables") << "pattern"
                                                  << "ControlListVariable" << variables;
    QTest::newRow("a pattern over the status bar") << "pattern"
                                                   << "status bar"
                                                   << "";
}

// No hover reaches the window while a drag holds the pointer: the status bar shows the hint
// of the list under the pointer, not the one the pointer passed before the drag.
void TestMainWindow::statusBarShowsHintUnderDrag()
{
    QFETCH(QString, drag);
    QFETCH(QString, over);
    QFETCH(QString, hint);
    MakeStoreAndWindow();
    QWidget* widget
        = over == u"status bar" ? static_cast<QWidget*>(m_form->statusBar()) : m_form->findChild<QWidget*>(over);
    QVERIFY(widget);
    const QPoint point = widget->mapTo(m_form.get(), QPoint(widget->width() / 2, 20));
    m_form->statusBar()->showMessage(QStringLiteral("before the drag"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(MakeFiles({"photo.jpeg"}).at(0))});
    m_form->ControlListPatterns->SetSelectedIndex(0);
    std::unique_ptr<QMimeData> pattern(ListDrag::NewMimeData(m_form->ControlListPatterns));
    const QMimeData* mime = drag == u"file" ? &files : pattern.get();

    QWindow* window = m_form->windowHandle();
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QCOMPARE(m_form->statusBar()->currentMessage(), hint);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
}

void TestMainWindow::itemTextsReadable_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("state");
    for (const char* list : {"ControlListPatterns", "ControlListVariable"}) {
        for (const char* state :
             {"normal", "under the pointer", "selected", "drop mark", "selected under the drop mark"})
            QTest::addRow("%s, %s", list, state) << list << state;
    }
}

// Every text an item draws, the grey ones (sample, type name) among them, reads at 4.5:1 or
// better on every background the item takes.
void TestMainWindow::itemTextsReadable()
{
    QFETCH(QString, list);
    QFETCH(QString, state);
    MakeStoreAndWindow();
    auto* view = m_form->findChild<TItemList*>(list);
    if (state == u"under the pointer")
        QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(1, 0)).center());
    if (state.endsWith(QStringLiteral("drop mark")))
        m_form->DropIndex = 1;
    const std::vector<TPaintedText> texts = PaintItem(view, 1, state.startsWith(QStringLiteral("selected")));
    // The name and the sample, or the type name, the name and the value; a text of several
    // fonts comes in pieces.
    QVERIFY(texts.size() >= size_t(list == u"ControlListPatterns" ? 2 : 3));
    VerifyReadable(texts);
    m_form->DropIndex = -1;
}

void TestMainWindow::pathIsFirstLocalUrl_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("items"); // 1 when several local files make one table confirmation
    const QString remote = QStringLiteral("https://example.com/remote.jpeg");
    QTest::newRow("remote, then local") << QStringList {remote, "photo.jpeg"} << "photo.jpeg" << 0;
    // Of several, the one that takes the first counter: the first in the file manager's order.
    QTest::newRow("two local") << QStringList {"photo.jpeg", "other.jpeg"} << "other.jpeg" << 1;
    QTest::newRow("remote only") << QStringList {remote} << "" << 0;
}

void TestMainWindow::pathIsFirstLocalUrl()
{
    QFETCH(QStringList, urls);
    QFETCH(QString, expected);
    QFETCH(int, items);
    MakeStoreAndWindow();
    const QString before = m_db->SourceFileName;
    QList<QUrl> list;
    for (const QString& url : urls) {
        if (url.contains(u':')) {
            list << QUrl(url);
            continue;
        }
        QVERIFY(QFile(m_dir->filePath(url)).open(QIODevice::WriteOnly));
        list << QUrl::fromLocalFile(m_dir->filePath(url));
    }
    MessageBoxSeam::PushAnswer(TModalResult::Cancel);
    BatchConfirmSeam::Clear();
    BatchConfirmSeam::PushAnswer(false);
    DropUrls(list, PatternCenter(1), Qt::CopyAction | Qt::MoveAction);
    // Without a local file the drag is no item: nothing is asked. Local files are the items.
    QCOMPARE(m_db->SourceFileName, expected.isEmpty() ? before : m_dir->filePath(expected));
    QCOMPARE(MessageBoxSeam::Shown().size() + BatchConfirmSeam::Shown().size(), expected.isEmpty() ? 0 : 1);
    QCOMPARE(BatchConfirmSeam::Shown().size(), items);
}

void TestMainWindow::itemButtonDeletesItsOwnItem()
{
    MakeStoreAndWindow();
    TItemList* list = m_form->ControlListPatterns;
    list->SetSelectedIndex(0);
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, TListItemDelegate::DeleteButtonRect(second).center());
    QCOMPARE(m_db->Renames->rowCount(), 1);
    QCOMPARE(m_db->Renames->FieldValue(0, QStringLiteral("Name")).toString(), QStringLiteral("first"));
    // The store reloaded the list itself: its current row, the first, is the selected item.
    QCOMPARE(list->SelectedIndex(), 0);
    QCOMPARE(m_form->SelectedRenameId, 1);
    m_form->UpdateActions();
    QVERIFY(m_form->RenameEdit->isEnabled());
    QVERIFY(m_form->RenameDelete->isEnabled());
}

void TestMainWindow::reopenSelectsFirstRow_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("command line") << "command line";
    QTest::newRow("menu") << "menu";
    QTest::newRow("dropped project") << "drop";
}

void TestMainWindow::reopenSelectsFirstRow()
{
    QFETCH(QString, way);
    const QString project = SaveFixture(QStringLiteral("Project.tvx"));
    MakeStoreAndWindow(way == QStringLiteral("command line") ? QStringList {project} : QStringList {});
    if (way != QStringLiteral("command line"))
        m_form->ControlListPatterns->SetSelectedIndex(1);
    if (way == QStringLiteral("menu")) {
        FileDialogs::SetNextFileName(project);
        m_form->FileOpen1->trigger();
    } else if (way == QStringLiteral("drop")) {
        DropUrls({QUrl::fromLocalFile(project)}, PatternCenter(1), Qt::CopyAction);
    }
    QCOMPARE(m_form->windowHandle()->title(), QStringLiteral("Project.tvx - Tarvolin"));
    QCOMPARE(m_form->ControlListPatterns->SelectedIndex(), 0);
    QCOMPARE(m_form->ControlListVariable->SelectedIndex(), 0);
    QCOMPARE(m_form->SelectedRenameId, m_db->Renames->FieldValue(0, QStringLiteral("rId")).toInt());
    m_form->UpdateActions();
    for (QAction* action : {m_form->RenameEdit, m_form->RenameDuplicate, m_form->RenameDelete, m_form->VariableEdit,
                            m_form->VariableDelete})
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
}

void TestMainWindow::noMenuOverBars_data()
{
    QTest::addColumn<QString>("bar");
    QTest::newRow("tool bar") << "ActionToolBar1";
    QTest::newRow("menu bar") << "menu bar";
}

void TestMainWindow::noMenuOverBars()
{
    QFETCH(QString, bar);
    MakeStoreAndWindow();
    QWidget* widget = bar == QStringLiteral("menu bar") ? static_cast<QWidget*>(m_form->menuBar())
                                                        : m_form->findChild<QToolBar*>(bar);
    QVERIFY(widget);
    // Right of the bar's entries, where Qt would offer to hide the tool bar.
    const QPoint point(widget->width() - 10, widget->height() / 2);
    QWidget* shown = nullptr;
    QTimer::singleShot(0, widget, [&shown] {
        shown = QApplication::activePopupWidget();
        if (shown)
            shown->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, widget->mapToGlobal(point));
    QCoreApplication::sendEvent(widget, &event);
    QCoreApplication::processEvents();
    QCOMPARE(shown, nullptr);
}

void TestMainWindow::designedSizes()
{
    MakeStoreAndWindow();
    // The designed size is the client area, the menu bar comes on top of it.
    QCOMPARE(m_form->width(), 665);
    QCOMPARE(m_form->height() - m_form->menuBar()->height(), 450);

    for (QMenu* menu : {m_form->PopupActionBarPatterns, m_form->PopupActionBarVariables})
        QCOMPARE(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu), 24);
    // The pattern commands, then (after a separator) the rename of the held items.
    QCOMPARE(m_form->PopupActionBarPatterns->actions().mid(0, 4),
             (QList<QAction*> {m_form->RenameAdd, m_form->RenameEdit, m_form->RenameDuplicate, m_form->RenameDelete}));
    QCOMPARE(m_form->PopupActionBarPatterns->actions().at(5), m_form->RenameHeld);
    TItemList* list = m_form->ControlListPatterns;
    const QPoint point = list->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, list->viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(list->viewport(), &event);
    QTRY_VERIFY(m_form->PopupActionBarPatterns->isVisible());
    m_form->PopupActionBarPatterns->close();
}

void TestMainWindow::hoverMovesNothing_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("patterns") << "ControlListPatterns";
    QTest::newRow("variables") << "ControlListVariable";
}

void TestMainWindow::hoverMovesNothing()
{
    QFETCH(QString, list);
    MakeStoreAndWindow();
    auto* view = m_form->findChild<TItemList*>(list);
    const QRect item = view->visualRect(view->model()->index(0, 0));
    QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(1, 0)).center());
    const QImage away = view->viewport()->grab(item).toImage();
    QTest::mouseMove(view->viewport(), item.center());
    QCOMPARE(view->HotIndex(), 0);
    const QImage over = view->viewport()->grab(item).toImage();
    // The button appears; everything left of it stays where it was.
    QVERIFY(over != away);
    const QRect button = TListItemDelegate::DeleteButtonRect(item).translated(-item.topLeft());
    const QRect texts(0, 0, button.left(), item.height());
    QCOMPARE(over.copy(texts), away.copy(texts));
}

void TestMainWindow::errorsAreReportedWhereTheyArise_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("action") << "action";
    QTest::newRow("item button") << "item button";
    QTest::newRow("drop") << "drop";
    QTest::newRow("undo") << "undo";
}

void TestMainWindow::errorsAreReportedWhereTheyArise()
{
    QFETCH(QString, where);
    MakeStoreAndWindow();
    const QString item = m_dir->filePath(QStringLiteral("photo.jpeg"));
    QVERIFY(QFile(item).open(QIODevice::WriteOnly));
    if (where == QStringLiteral("undo")) {
        MessageBoxSeam::PushAnswer(TModalResult::OK);
        DragFile(item, PatternCenter(1), true);
        MessageBoxSeam::Clear();
        // Putting the counter back now fails in the database.
        Exec(m_db->Connection(), "ALTER TABLE VariablesTable RENAME TO VariablesGone");
    } else {
        // Every statement on the parts now fails in the database.
        Exec(m_db->Connection(), "ALTER TABLE PatternsTable RENAME TO PatternsGone");
    }
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    TItemList* list = m_form->ControlListPatterns;
    if (where == QStringLiteral("action")) {
        list->SetSelectedIndex(0);
        m_form->RenameDuplicate->trigger();
    } else if (where == QStringLiteral("item button")) {
        const QRect first = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, TListItemDelegate::DeleteButtonRect(first).center());
    } else if (where == QStringLiteral("undo")) {
        m_form->UpdateActions();
        m_form->ActionUndo->trigger();
        // The item went back before the failure, and the step stands undone.
        QVERIFY(QFile::exists(item));
        QVERIFY(m_form->UndoStack->canRedo());
    } else {
        // The source still learns the effect of its drop.
        QCOMPARE(DropUrls({QUrl::fromLocalFile(item)}, PatternCenter(1), Qt::CopyAction), Qt::CopyAction);
        QVERIFY(QFile::exists(item));
    }
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QCOMPARE(MessageBoxSeam::Shown().at(0).Kind, TMsgDlgType::Error);
    QVERIFY(!MessageBoxSeam::Shown().at(0).Text.isEmpty());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
