#include "ProjectSteps.h"

#include "ProjectUndoCommand.h"
#include "UnitData.h"

#include <QUndoStack>
#include <algorithm>
#include <utility>

namespace {

// What a change made elsewhere was, told by the rows: the pattern editors add and edit
// patterns.
QString CaptionOfChange(const TProjectSnapshot& before, const TProjectSnapshot& after)
{
    const auto added = [](const std::set<int>& was, const std::set<int>& is) {
        return !std::includes(was.begin(), was.end(), is.begin(), is.end());
    };
    if (added(before.PatternIds(), after.PatternIds()))
        return ProjectStepText::PatternAdd;
    if (!before.SamePatternsAs(after))
        return ProjectStepText::PatternEdit;
    if (added(before.VariableIds(), after.VariableIds()))
        return ProjectStepText::VariableAdd;
    return ProjectStepText::VariableEdit;
}

} // namespace

TProjectSteps::TProjectSteps(QUndoStack* stack, TAfterRestore afterRestore, std::exception_ptr& failure)
    : m_stack(stack)
    , m_afterRestore(std::move(afterRestore))
    , m_failure(failure)
{ }

void TProjectSteps::Rebase()
{
    const QSqlDatabase database = DataBase->Connection();
    m_base = TProjectSnapshot::Take(database);
    m_changeCount = TProjectSnapshot::ChangeCount(database);
}

void TProjectSteps::RecordPending()
{
    RecordSince({});
}

void TProjectSteps::RecordSince(const QString& caption)
{
    if (!MayHaveChanged())
        return;
    TProjectSnapshot now = TProjectSnapshot::Take(DataBase->Connection());
    if (now != m_base) {
        const QString named = caption.isEmpty() ? CaptionOfChange(m_base, now) : caption;
        Push(named, std::move(now));
    }
    m_changeCount = TProjectSnapshot::ChangeCount(DataBase->Connection());
}

bool TProjectSteps::MayHaveChanged() const
{
    // Before the first look there is nothing to start a step from.
    return m_changeCount >= 0 && TProjectSnapshot::ChangeCount(DataBase->Connection()) != m_changeCount;
}

void TProjectSteps::Push(const QString& caption, TProjectSnapshot after)
{
    TProjectSnapshot before = std::exchange(m_base, after);
    m_stack->push(new TProjectUndoCommand(caption, std::move(before), std::move(after), m_afterRestore, m_failure));
}
