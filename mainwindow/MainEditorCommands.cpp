// The commands that open an editor or a dialog.
#include "About.h"
#include "ItemList.h"
#include "PatternCommands.h"
#include "ProjectSteps.h"
#include "UnitMain.h"
#include "VariableCommands.h"

// The editors are modeless: the lists show their work, and the undo stack has it as a step,
// when this window is next activated.
void TFormMain::RenameAddExecute()
{
    ::PatternNew();
}

void TFormMain::RenameEditExecute()
{
    ResetDrag();
    if (ControlListPatterns->SelectedIndex() == -1)
        return;
    ::PatternEdit(SelectedRenameId);
}

void TFormMain::VariableAddExecute()
{
    ProjectSteps->Record(ProjectStepText::VariableAdd, [this] { ::VariableNew(this); });
    RefreshLists();
}

void TFormMain::VariableEditExecute()
{
    ResetDrag();
    if (ControlListVariable->SelectedIndex() == -1)
        return;
    ProjectSteps->Record(ProjectStepText::VariableEdit, [this] { ::VariableEdit(this, SelectedVariableId); });
    RefreshLists();
}

void TFormMain::ActionAboutExecute()
{
    TAboutBox about(this);
    about.exec();
}
