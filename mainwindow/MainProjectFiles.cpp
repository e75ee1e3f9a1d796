// Opening, saving and closing project files; the title; the recent-files menu.
#include "BusyCursor.h"
#include "ErrorReport.h"
#include "MessageBox.h"
#include "PathPieces.h"
#include "ProjectSteps.h"
#include "RecentDocuments.h"
#include "ReportingSlot.h"
#include "SystemPath.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QUndoStack>

namespace {
const QString SaveQuestion = QStringLiteral("データが更新されています。保存しますか？");
const QString ChangedOnDiskQuestion
    = QStringLiteral("ファイル「%1」は、開いた後にほかで変更されています。上書きしますか？");

// The store's work on a project file runs under the busy pointer.
bool LoadProject(const QString& path)
{
    const TBusyCursor busy;
    return DataBase->LoadFromFile(path);
}

void SaveProject(const QString& path)
{
    const TBusyCursor busy;
    DataBase->SaveToFile(path);
}
} // namespace

void TFormMain::FileOpen1Execute()
{
    FileOpen1BeforeExecute();
    const QString chosen = FileDialogs::ExecuteOpen(this, OpenDialog);
    if (chosen.isEmpty())
        return;
    OpenDialog.FileName = chosen;
    FileOpen1Accept();
}

void TFormMain::FileOpen1BeforeExecute()
{
    if (!DataBase->Modified)
        return;
    // There is no way to cancel the open here: whatever the answer, the open dialog follows.
    if (ShowMessageCentered(this, SaveQuestion, TMsgDlgType::Confirmation, TMsgDlgBtn::Yes | TMsgDlgBtn::No,
                            TMsgDlgBtn::Yes)
        == TModalResult::Yes)
        FileSaveAs1Execute();
}

bool TFormMain::FileOpen1Accept()
{
    // A file that could not be read changes nothing: the store, its steps and the current
    // project stay, so a later save writes the work that is still there.
    if (!LoadProject(OpenDialog.FileName))
        return false;
    // The steps belong to the project that was: its counters and rows.
    UndoStack->clear();
    ProjectSteps->Rebase();
    SaveDialog.InitialDir = OpenDialog.InitialDir;
    SaveDialog.FileName = OpenDialog.FileName;
    FProjectStamp = ProjectFileStamp::of(SaveDialog.FileName);
    SetTitleFromSaveDialog();
    RememberProject(OpenDialog.FileName);
    return true;
}

bool TFormMain::FileSaveAs1Execute()
{
    const QString chosen = FileDialogs::ExecuteSave(this, SaveDialog);
    if (chosen.isEmpty())
        return false;
    const TFileDialogState previous = SaveDialog;
    SaveDialog.FileName = chosen;
    try {
        FileSaveAs1Accept();
    } catch (...) {
        // The dialog keeps the current project when the save fails.
        SaveDialog = previous;
        throw;
    }
    return true;
}

void TFormMain::FileSaveAs1Accept()
{
    SaveProject(SaveDialog.FileName);
    FProjectStamp = ProjectFileStamp::of(SaveDialog.FileName);
    OpenDialog.InitialDir = SaveDialog.InitialDir;
    OpenDialog.FileName = SaveDialog.FileName;
    SetTitleFromSaveDialog();
    RememberProject(SaveDialog.FileName);
}

void TFormMain::ActionFileSaveExecute()
{
    if (!SaveDialog.FileName.isEmpty()) {
        // Another window or program wrote the file since: its work is not overwritten unasked.
        if (FProjectStamp.path() == SaveDialog.FileName && FProjectStamp.changedOnDisk()
            && ShowMessageCentered(this, ChangedOnDiskQuestion.arg(QFileInfo(SaveDialog.FileName).fileName()),
                                   TMsgDlgType::Confirmation, TMsgDlgBtn::Yes | TMsgDlgBtn::No, TMsgDlgBtn::No)
                != TModalResult::Yes)
            return;
        SaveProject(SaveDialog.FileName);
        FProjectStamp = ProjectFileStamp::of(SaveDialog.FileName);
        RememberProject(SaveDialog.FileName);
    } else
        FileSaveAs1Execute();
}

void TFormMain::SetTitleFromSaveDialog()
{
    SetTitle(PathPieces::Name(SaveDialog.FileName));
}

void TFormMain::SetTitle(const QString& projectName)
{
    setWindowTitle(projectName + QStringLiteral("[*] - Tarvolin"));
    setWindowModified(DataBase->Modified);
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    // A failed save is reported, and the window stays open with the changes.
    RunReportingErrors([&] { canClose = FormCloseQuery(); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}

bool TFormMain::FormCloseQuery()
{
    if (!DataBase || !DataBase->PatternEditCloseQuery())
        return !DataBase;
    return SaveChangesQuery();
}

bool TFormMain::SaveChangesQuery()
{
    if (!DataBase->Modified)
        return true;
    switch (ShowMessageCentered(this, SaveQuestion, TMsgDlgType::Confirmation,
                                TMsgDlgBtn::Yes | TMsgDlgBtn::No | TMsgDlgBtn::Cancel, TMsgDlgBtn::Yes)) {
    case TModalResult::Yes:
        ActionFileSaveExecute();
        return !DataBase->Modified;
    case TModalResult::No:
        return true;
    default:
        return false;
    }
}

void TFormMain::UpdateRecentFiles()
{
    MenuItemRecent->clear();
    bool ok = false;
    const QStringList paths = RecentDocuments::ProjectFiles(FRecentListPath, RecentDocuments::MenuLimit, &ok);
    // A greyed entry says why it is greyed.
    MenuItemRecent->menuAction()->setStatusTip(!paths.isEmpty() || (!ok && MenuItemRecent->isEnabled())
                                                   ? QStringLiteral("最近開いたプロジェクトを開きます。")
                                                   : QStringLiteral("最近開いたプロジェクトはまだありません。"));
    if (!ok)
        return;
    for (const QString& path : paths) {
        QAction* entry = MenuItemRecent->addAction(SystemPath::ForDisplay(PathPieces::Name(path)));
        entry->setToolTip(path);
        entry->setStatusTip(path);
        entry->setEnabled(QFileInfo(path).isFile());
        connect(entry, &QAction::triggered, this, ReportingSlot([this, entry] { ActionRecentFileExecute(entry); }));
    }
    MenuItemRecent->setEnabled(!paths.isEmpty());
}

void TFormMain::ActionRecentFileExecute(QAction* entry)
{
    const QString path = entry->toolTip();
    if (!QFileInfo(path).isFile()) {
        entry->setEnabled(false);
        return;
    }
    OpenDialog.FileName = path;
    FileOpen1Accept();
}

void TFormMain::RememberProject(const QString& path)
{
    // The list is the desktop's convenience: a list that cannot be written costs only its entry.
    RecentDocuments::AddProjectFile(FRecentListPath, path, QDateTime::currentDateTime());
    UpdateRecentFiles();
}

void TFormMain::UpdateExamples()
{
    MenuItemExamples->clear();
    const QDir folder(FExamplesFolder);
    const QStringList names = FExamplesFolder.isEmpty()
        ? QStringList()
        : folder.entryList({QStringLiteral("*.tvx")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        QAction* entry = MenuItemExamples->addAction(PathPieces::NameWithoutExtension(name));
        entry->setStatusTip(path);
        connect(entry, &QAction::triggered, this, ReportingSlot([this, path] { OpenExample(path); }));
    }
    MenuItemExamples->setEnabled(!names.isEmpty());
    // A greyed entry says why it is greyed.
    MenuItemExamples->menuAction()->setStatusTip(names.isEmpty()
                                                     ? QStringLiteral("サンプルのプロジェクトが見つかりません（%1）。")
                                                           .arg(QDir::toNativeSeparators(FExamplesFolder))
                                                     : QStringLiteral("用意されたサンプルのプロジェクトを開きます。"));
}

void TFormMain::OpenExample(const QString& path)
{
    FileOpen1BeforeExecute();
    const bool loaded = LoadProject(path);
    UndoStack->clear();
    if (!loaded)
        return;
    // An example is a start, not the user's file: a save asks where to keep the copy.
    SaveDialog.FileName.clear();
    SaveDialog.InitialDir = OpenDialog.InitialDir;
    SetTitle(PathPieces::Name(path));
}
