#pragma once

#include "DropRenamer.h"
#include "DropTarget.h"
#include "DropUndo.h"
#include "FileDialogs.h"
#include "ItemOrder.h"
#include "Journal.h"
#include "ListDrag.h"
#include "ProjectFileStamp.h"

#include <QMainWindow>
#include <QPoint>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

class QAction;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QUndoStack;
class TDataBase;
class TItemList;
class TListQuery;
class TProjectSteps;

// The main window: patterns on the left, variables on the right, every command of the
// program, project files, and the drop target through which items are renamed. It holds no
// data of its own; the lists show the store's standing lists. The rename of dropped or held
// items is its DropRenamer's work. It is created before the store
// and reads the store only from its first showing on. Its drag state (DropIndex, DragTarget...)
// serves the reorder drags of its lists and the drops from the desktop alike.
class TFormMain : public QMainWindow, public TListDragState, private IDropSite, private DropRenamer::Window
{
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // The arguments the first showing reads (the program's own by default).
    void SetCommandLine(const QStringList& arguments) { FCommandLine = arguments; }
    // Where the recent-files menu is read from (the desktop's list by default).
    void SetRecentListPath(const QString& path) { FRecentListPath = path; }

    // Marks the pattern under a screen point while something is dragged over the window.
    void SetControlListIndex(const QPoint& pt);
    // Handles a completed drop from the desktop: opens a project file, else renames.
    void FileDrop();
    // What the drop target tells the window.
    void DragEntered() override;
    void DragMovedTo(const QPoint& screenPos) override;
    void DragEnded() override;
    void ItemsDropped() override { FileDrop(); }
    // The samples' item and the batch's order: the renamer's.
    QString SampleItem(const QStringList& items) override;
    QString SampleItem(const QStringList& items, const TPlanProgress& progress);
    TItemOrder BatchOrder() const;

    // Items that came without a drag (picked, pasted, from the command line or another start):
    // the window holds them until they are renamed, cleared, or a drag brings others. While it
    // holds them, every sample shows the name the first would get, as during a drag.
    void HoldItems(const QStringList& items);
    void ClearHeldItems();
    const QStringList& HeldItems() const { return FHeldItems; }
    // Items handed over by a later start of the program: held, and the window comes forward.
    void TakeHandedItems(const QStringList& items);
    // What the status bar tells besides the held items (which project opened for them...).
    QString StatusNote() const;
    QString HeldItemsStatus() const;
    // Where the example projects are looked for (the installed data folder by default).
    void SetExamplesFolder(const QString& folder) { FExamplesFolder = folder; }
    // Where the user guide is looked for (the installed one by default).
    void SetUserGuide(const QString& path) { FUserGuide = path; }
    // The keys the shortcuts dialog lists: each command's caption and its key.
    QList<QPair<QString, QString>> ShortcutRows() const;

    // The sample a pattern's item shows: the name the dragged item would get, and while
    // several are dragged, how many more come with it.
    QString PatternSampleForDrawing(int rId) const;

    // Re-evaluates every action's enabling rule; runs whenever the application goes idle.
    void UpdateActions();

    // The window has no menu of its own: right-clicking its tool bar or menu bar shows nothing
    // (Qt would offer to hide the tool bar).
    QMenu* createPopupMenu() override { return nullptr; }

    TItemList* ControlListPatterns = nullptr;
    TItemList* ControlListVariable = nullptr;
    QMenu* MenuItemRecent = nullptr;
    QMenu* PopupActionBarPatterns = nullptr;
    QMenu* PopupActionBarVariables = nullptr;

    QAction* RenameAdd = nullptr;
    QAction* RenameEdit = nullptr;
    QAction* RenameDuplicate = nullptr;
    QAction* RenameDelete = nullptr;
    QAction* VariableAdd = nullptr;
    QAction* VariableEdit = nullptr;
    QAction* VariableDelete = nullptr;
    QAction* FileOpen1 = nullptr;
    QAction* ActionFileSave = nullptr;
    QAction* FileSaveAs1 = nullptr;
    QAction* FileExit1 = nullptr;
    QAction* ActionAbout = nullptr;
    QAction* ActionUndo = nullptr;
    QAction* ActionRedo = nullptr;
    QAction* ItemsPickFiles = nullptr;
    QAction* ItemsPickFolder = nullptr;
    QAction* EditPaste = nullptr;
    QAction* HeldClear = nullptr;
    QAction* RenameHeld = nullptr;
    QMenu* MenuItemExamples = nullptr;
    QAction* ActionHistory = nullptr;
    QAction* ActionShortcuts = nullptr;
    QAction* ActionUserGuide = nullptr;

    // The drops and the changes to the project's rows, each one step; it belongs to the
    // project open now.
    QUndoStack* UndoStack = nullptr;
    // Where every batch is recorded, also undo and redo: the history outlives the run.
    TJournal Journal;

    int SelectedRenameId = 0;
    int SelectedVariableId = 0;
    int DropRenameId = 0;
    int DropVariableId = 0;

    // The file the open and save dialogs hold; the save dialog's one is the current project.
    TFileDialogState OpenDialog;
    TFileDialogState SaveDialog;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateLists();
    QToolBar* CreateHeaderBar(QWidget* parent, const QList<QAction*>& actions,
                              const QList<QPair<QAction*, QString>>& captions);
    // The pop-up menu of a list, named name, with the tool bars' 24-pixel icons.
    QMenu* CreateListPopup(TItemList* list, const QString& name, const QList<QAction*>& actions);

    // Pattern and variable commands.
    void RenameAddExecute();
    void RenameEditExecute();
    void RenameDuplicateExecute();
    void RenameDeleteExecute();
    void VariableAddExecute();
    void VariableEditExecute();
    void VariableDeleteExecute();
    void ActionAboutExecute();
    void ActionShortcutsExecute();
    void ActionUserGuideExecute();

    // Project files.
    void FileOpen1Execute();
    void FileOpen1BeforeExecute();
    bool FileOpen1Accept();
    bool FileSaveAs1Execute();
    void FileSaveAs1Accept();
    void ActionFileSaveExecute();
    void ActionRecentFileExecute(QAction* entry);
    void UpdateRecentFiles();
    void SetTitleFromSaveDialog();
    // The project's name, the desktop's mark of unsaved changes, and the program's name.
    void SetTitle(const QString& projectName);
    bool FormCloseQuery();
    // Offers to save unsaved changes (Yes, No, Cancel); false when the user keeps the project
    // open: Cancel, or a save that did not happen.
    bool SaveChangesQuery();

    // Reorder drags within the lists; drags of the lists over the rest of the window.
    void ControlListPatternsDragOver(QDragMoveEvent* event);
    void ControlListPatternsDragDrop(QDropEvent* event);
    void ControlListVariableDragOver(QDragMoveEvent* event);
    void ControlListVariableDragDrop(QDropEvent* event);
    void FormDragOver(QDragMoveEvent* event);
    // Whether a list's drag held over widget (null: the window itself) scrolls the list.
    bool ScrollsOnDrag(const QWidget* widget) const;
    // While a drag holds the pointer the desktop sends no hover, so the status bar would keep
    // the hint of wherever the pointer was before: it shows the hint of the control under the
    // pointer (a point of the window) instead.
    void ShowDragHint(const QPoint& point);
    // Both lists alike: an item of the list itself marks its place (its id in destId) and
    // moves there on the drop; drags from anywhere else are refused.
    void ListDragOver(TItemList* list, const TListQuery* query, const QString& key, int& destId, QDragMoveEvent* event);
    void ListDragDrop(TItemList* list, void (TDataBase::*orderMove)(int, int), const QString& stepCaption, int sourceId,
                      int destId, QDropEvent* event);

    void FormShow();
    void BindList(TItemList* list, TListQuery* query, const QString& key, int& selectedId);
    void RefreshLists();

    // The ways in without a drag, and the rename of what the window holds.
    void ItemsPickFilesExecute();
    void ItemsPickFolderExecute();
    void EditPasteExecute();
    void RenameHeldExecute();
    // The command line, read on the first showing.
    void StartFromCommandLine();
    void OpenRecentForItems();
    void SetStatusNote(const QString& text);
    void UpdateExamples();
    void OpenExample(const QString& path);
    // Adds a project opened or saved to the desktop's recent list, and renews the menu.
    void RememberProject(const QString& path);
    void UpdateUndoActions();
    // Runs undo or redo of the stack, then raises what failed in the step.
    void StepUndoStack(void (QUndoStack::*move)());

    // A journal that cannot be written asks whether to go on without it.
    TJournalRefused JournalRefusedQuestion();
    // At the start: reports a damaged journal, and offers to put back what a batch that did
    // not end (a crash) had moved.
    void RecoverJournal();
    void ActionHistoryExecute();

    // What the renamer reaches of the window.
    QWidget* boxParent() override;
    int selectedPattern() const override;
    QUndoStack* undoStack() override;
    TProjectSteps& projectSteps() override;
    std::exception_ptr& stepFailure() override;
    const TJournal* journal() const override;
    QString projectFile() const override;
    void setStatusNote(const QString& text) override;
    void refreshLists() override;

    TDropTarget* DropTarget = nullptr;
    QToolBar* ActionToolBarPatterns = nullptr;
    bool StartFlag = true;
    QStringList FCommandLine;
    QString FRecentListPath;
    std::exception_ptr FStepFailure;
    std::unique_ptr<TProjectSteps> ProjectSteps;
    std::unique_ptr<DropRenamer> FRenamer;
    QStringList FHeldItems;
    // The project file as this window last opened or saved it.
    ProjectFileStamp FProjectStamp;
    QLabel* FHeldLabel = nullptr;
    QLabel* FNoteLabel = nullptr;
    QString FExamplesFolder;
    QString FUserGuide;
};
