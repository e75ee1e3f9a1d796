// The commands that open an editor or a dialog.
#include "About.h"
#include "ControlList.h"
#include "UnitMain.h"
#include "VariableCommands.h"

void TFormMain::RenameAddExecute() { }

void TFormMain::RenameEditExecute() { }

void TFormMain::VariableAddExecute()
{
    ::VariableNew(this);
    RefreshLists();
}

void TFormMain::VariableEditExecute()
{
    ResetDrag();
    if (ControlListVariable->SelectedIndex() == -1)
        return;
    ::VariableEdit(this, SelectedVariableId);
    RefreshLists();
}

void TFormMain::ActionAboutExecute()
{
    TAboutBox about(this);
    about.exec();
}
