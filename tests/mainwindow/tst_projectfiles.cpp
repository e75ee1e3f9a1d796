// The window's project files: open and save as and the title, a failed open, the questions about
// unsaved changes, the command line, the recent files, and a project dropped on the window.

#include "BusyCursor.h"
#include "MainWindowFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>

class TestProjectFiles : public MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void titleFollowsOpenAndSaveAs();
    void failedOpenKeepsTitleAndFile();
    void openWithUnsavedChangesOffersSaveAs();
    void closeQuestion_data();
    void closeQuestion();
    void commandLine_data();
    void commandLine();
    void recentFiles();
    void projectFileDroppedAnywhereOpens_data();
    void projectFileDroppedAnywhereOpens();
    void reopenSelectsFirstRow_data();
    void reopenSelectsFirstRow();
    void saveOverAFileChangedElsewhereAsks();
};

void TestProjectFiles::titleFollowsOpenAndSaveAs()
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

void TestProjectFiles::failedOpenKeepsTitleAndFile()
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

void TestProjectFiles::openWithUnsavedChangesOffersSaveAs()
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

void TestProjectFiles::closeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs");
    QTest::addColumn<bool>("closes");
    QTest::newRow("cancel stays") << int(TModalResult::Cancel) << "" << false;
    QTest::newRow("no closes") << int(TModalResult::No) << "" << true;
    QTest::newRow("yes, save dialog cancelled, stays") << int(TModalResult::Yes) << "" << false;
    QTest::newRow("yes, saved, closes") << int(TModalResult::Yes) << "closing.tvx" << true;
}

void TestProjectFiles::closeQuestion()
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

void TestProjectFiles::commandLine_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("opens");
    QTest::newRow("capital extension") << "Project.TVX" << true;
    QTest::newRow("missing file") << "missing.tvx" << false;
    QTest::newRow("other extension") << "notes.txt" << false;
}

void TestProjectFiles::commandLine()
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

void TestProjectFiles::recentFiles()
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

void TestProjectFiles::projectFileDroppedAnywhereOpens_data()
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

void TestProjectFiles::projectFileDroppedAnywhereOpens()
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

void TestProjectFiles::reopenSelectsFirstRow_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("command line") << "command line";
    QTest::newRow("menu") << "menu";
    QTest::newRow("dropped project") << "drop";
}

void TestProjectFiles::reopenSelectsFirstRow()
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

// Another window (or program) saved the same project meanwhile: this window's save asks before
// it overwrites that work, and after its own save it asks no more.
void TestProjectFiles::saveOverAFileChangedElsewhereAsks()
{
    MakeStoreAndWindow();
    const QString saved = m_dir->filePath(QStringLiteral("shared.tvx"));
    FileDialogs::SetNextFileName(saved);
    m_form->FileSaveAs1->trigger();
    QVERIFY(MessageBoxSeam::Shown().isEmpty());
    {
        QFile other(saved);
        QVERIFY(other.open(QIODevice::Append));
        other.write("the other window's work");
    }
    const qint64 otherSize = QFileInfo(saved).size();
    const QString question
        = QStringLiteral("ファイル「shared.tvx」は、開いた後にほかで変更されています。上書きしますか？");

    m_db->Modified = true;
    MessageBoxSeam::PushAnswer(TModalResult::No);
    m_form->ActionFileSave->trigger();
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QCOMPARE(MessageBoxSeam::Shown().at(0).Text, question);
    QCOMPARE(QFileInfo(saved).size(), otherSize);
    QVERIFY(m_db->Modified);

    MessageBoxSeam::PushAnswer(TModalResult::Yes);
    m_form->ActionFileSave->trigger();
    QCOMPARE(MessageBoxSeam::Shown().size(), 2);
    QVERIFY(QFileInfo(saved).size() != otherSize);
    QVERIFY(!m_db->Modified);

    m_db->Modified = true;
    m_form->ActionFileSave->trigger();
    QCOMPARE(MessageBoxSeam::Shown().size(), 2);
    QVERIFY(!m_db->Modified);
}

QTEST_MAIN(TestProjectFiles)
#include "tst_projectfiles.moc"
