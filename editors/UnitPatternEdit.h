#pragma once

#include "ExtensionOption.h"
#include "ListDrag.h"
#include "OpenEditors.h"

#include <QMainWindow>
#include <QPoint>

class QAction;
class QComboBox;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QToolButton;
class TItemList;
class TListQuery;
class TPatternTableModel;

// The pattern editor: a window of its own in which the user composes one pattern, its name
// and its ordered parts, from the template catalogue and the variables. It works on a
// private copy of the parts (PatternTable) and writes the pattern only when the user applies.
// It has no parent: the application owns it, it is destroyed when it closes (or when the
// application quits), and it is one of the store's open editors while it exists. Its drag
// state serves the part list, which takes parts, templates and the main window's variables.
class TFormPatternEdit : public QMainWindow, public IPatternEditor, public TListDragState
{
    Q_OBJECT

public:
    // For pattern rId, or for a new pattern when rId is -1. The caller shows it.
    explicit TFormPatternEdit(int rId);
    ~TFormPatternEdit() override;

    // Loads pattern rId into the window.
    void PatternEdit(int rId);
    // The close question: CanClose is cleared only when the user chooses Cancel or the save
    // that the user chose fails.
    void FormCloseQuery(QObject* Sender, bool& CanClose);

    int SelectedRenameId() const override { return FSelectedRenameId; }
    bool IsModified() const override { return Modified; }
    void RestoreIfMinimized() override;
    bool CloseQuery() override;

    // The operations of the window.
    void ActionPartialInsExecute();
    void ActionPartialEditExecute();
    void ActionPartialDeleteExecute();
    void ActionVariableDelExecute();
    // Links the current part to the store's current variable; false when the link rule refuses.
    bool SetPartialVariable();
    // Composes the sample line and places the sample marker behind the current part's piece.
    QString GetPartialSample();
    void ActionSaveExecute();
    void ActionCancelExecute();

    // Re-evaluates every action's enabling rule; runs whenever the application goes idle.
    void UpdateActions();
    // vId of the selected part; 0 when it is not linked or nothing is selected.
    int SelectedVariableId() const;
    // What the pattern does with the extension, as the window shows it.
    TExtensionOption ExtensionChoice() const;

    // The items of ComboBoxExtension, in the order of TExtensionOption::TMode.
    enum TExtensionItem
    {
        KeepItem,
        LowerItem,
        UpperItem,
        GivenItem,
    };

    // The name or the parts changed since the window opened.
    bool Modified = false;

    TPatternTableModel* PatternTable;
    TListQuery* Templates;

    QLineEdit* EditRename;
    QComboBox* ComboBoxExtension;
    QLineEdit* EditExtension;
    QLabel* LabelPatternSample;
    QWidget* ImageSelectPartial;
    TItemList* ControlListPartial;
    TItemList* ControlListTemplate;
    QToolButton* SpeedButtonFinish;
    QToolButton* SpeedButtonCancel;

    QAction* ActionPartialIns;
    QAction* ActionPartialEdit;
    QAction* ActionPartialDelete;
    QAction* ActionVariableDel;
    QAction* ActionSave;
    QAction* ActionCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    QWidget* CreateSamplePanel();
    QWidget* CreatePartPanel();
    QWidget* CreateTemplatePanel();

    void FormShow();
    void EditRenameChange();
    void SetPartialTemplate();
    void PartialValueEdit(int TypeCode, const QString& Data);
    // The steps of the current source-name part, in their own dialog.
    void SourceNameStepsEdit(const QString& Data);
    void ShowExtensionChoice(const TExtensionOption& option);
    // picked: the user chose in the list, rather than typed the given extension.
    void ExtensionChange(bool picked);
    void ShowPartialSample();
    void SelectPart(int row);
    // The rule of editing and deleting: the part list has the focus and a selected or hot item.
    bool PartialEditEnabled() const;
    bool SaveEnabled() const;
    // Drags of the program's lists: over the part list, the template list and the rest of
    // the window.
    void ControlListPartialDragOver(QDragMoveEvent* event);
    void ControlListPartialDragDrop(QDropEvent* event);
    void ControlListTemplateDragOver(QDragMoveEvent* event);
    void FormDragOver(QDragMoveEvent* event);
    // Writes the pattern; false, reported and with nothing written, when that failed.
    bool SavePattern();
    void LeaveOpenEditors();

    int FSelectedRenameId = -1;
    bool FShown = false;
};
