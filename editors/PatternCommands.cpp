#include "PatternCommands.h"

#include "UnitData.h"
#include "UnitPatternEdit.h"

TFormPatternEdit* PatternNew()
{
    auto* editor = new TFormPatternEdit(-1);
    editor->show();
    return editor;
}

TFormPatternEdit* PatternEdit(int rId)
{
    if (auto* open = dynamic_cast<TFormPatternEdit*>(DataBase->OpenEditors.ForPattern(rId))) {
        open->RestoreIfMinimized();
        return open;
    }
    auto* editor = new TFormPatternEdit(rId);
    editor->show();
    return editor;
}
