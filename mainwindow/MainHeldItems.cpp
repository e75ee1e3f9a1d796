// Items that reach the window without a drag: picked in a file dialog, pasted from a file
// manager's copy, given on the command line or handed over by a later start; and their
// rename with the selected pattern (DropRenamer's work). One of TFormMain's files (with
// UnitMain.cpp, MainDrop.cpp...).
#include "BatchTexts.h"
#include "ClipboardItems.h"
#include "ErrorReport.h"
#include "FileDialogs.h"
#include "ItemList.h"
#include "PathPieces.h"
#include "PlanProgressBox.h"
#include "RecentDocuments.h"
#include "StartArguments.h"
#include "SystemPath.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

namespace {
constexpr int HandedItemsRetryMs = 250;
} // namespace

void TFormMain::HoldItems(const QStringList& items)
{
    if (items.isEmpty())
        return;
    FHeldItems = items;
    FRenamer->forgetOrdering();
    // Reading the dates of 100,000 photos for the samples shows its progress; when the user
    // stops it, the samples show the first in the file manager's order, and the rename reads
    // on from there.
    try {
        TPlanProgressBox progress(this);
        DataBase->SourceFileName = SampleItem(items, progress.Stage(ReadingDatesProgressText()));
    } catch (const PlanCancelled&) {
        DataBase->SourceFileName = FRenamer->orderingOf(items).First(TItemOrder::Name);
    }
    FHeldLabel->setText(HeldItemsStatus());
    ControlListPatterns->viewport()->update();
}

void TFormMain::ClearHeldItems()
{
    if (FHeldItems.isEmpty())
        return;
    FHeldItems.clear();
    // The samples show the pattern's own form again, as before anything came.
    if (DataBase)
        DataBase->SourceFileName = TDataBase::InitialSourceFileName;
    FHeldLabel->setText(HeldItemsStatus());
    ControlListPatterns->viewport()->update();
}

QString TFormMain::HeldItemsStatus() const
{
    return FHeldItems.isEmpty() ? QString() : QStringLiteral("%1 件の項目を選択中").arg(FHeldItems.size());
}

QString TFormMain::StatusNote() const
{
    return FNoteLabel->text();
}

void TFormMain::SetStatusNote(const QString& text)
{
    FNoteLabel->setText(text);
}

void TFormMain::TakeHandedItems(const QStringList& items)
{
    // A confirmation still composes its names from the item it shows: the new items wait
    // until the window's boxes are closed.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(HandedItemsRetryMs, this,
                           [this, items] { RunReportingErrors([&] { TakeHandedItems(items); }); });
        return;
    }
    HoldItems(items);
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TFormMain::ItemsPickFilesExecute()
{
    HoldItems(FileDialogs::ExecutePickFiles(this));
}

void TFormMain::ItemsPickFolderExecute()
{
    HoldItems(FileDialogs::ExecutePickFolder(this));
}

void TFormMain::EditPasteExecute()
{
    const QStringList items = ClipboardItems(QGuiApplication::clipboard()->mimeData());
    if (items.isEmpty()) {
        SetStatusNote(QStringLiteral("貼り付けるファイルやフォルダがありません。"));
        return;
    }
    SetStatusNote({});
    HoldItems(items);
}

void TFormMain::RenameHeldExecute()
{
    if (FHeldItems.isEmpty() || ControlListPatterns->SelectedIndex() == -1)
        return;
    // The held names are gone once renamed: the window holds nothing afterwards.
    const QStringList items = FHeldItems;
    if (FRenamer->renameWithSelectedPattern(items) && FHeldItems == items)
        ClearHeldItems();
}

void TFormMain::StartFromCommandLine()
{
    const TStartArguments start = TStartArguments::Parse(FCommandLine.mid(1), SystemPath::CurrentFolder());
    if (start.Action != TStartArguments::TAction::Start)
        return;
    if (!start.Project.isEmpty()) {
        if (QFileInfo(start.Project).isFile()) {
            OpenDialog.FileName = start.Project;
            OpenDialog.InitialDir = PathPieces::Folder(start.Project);
            FileOpen1Accept();
        }
    } else if (!start.Items.isEmpty()) {
        OpenRecentForItems();
    }
    HoldItems(start.Items);
}

void TFormMain::OpenRecentForItems()
{
    for (const QString& path : RecentDocuments::ProjectFiles(FRecentListPath, RecentDocuments::MenuLimit)) {
        if (!QFileInfo(path).isFile())
            continue;
        OpenDialog.FileName = path;
        OpenDialog.InitialDir = PathPieces::Folder(path);
        if (!FileOpen1Accept())
            break;
        SetStatusNote(QStringLiteral("最近開いたプロジェクト「%1」を開きました。")
                          .arg(SystemPath::ForDisplay(PathPieces::Name(path))));
        return;
    }
    SetStatusNote(QStringLiteral("名前を変更するには、プロジェクトを開いてください。"));
}
