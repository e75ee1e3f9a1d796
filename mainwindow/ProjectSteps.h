#pragma once

#include "ProjectSnapshot.h"

#include <QString>
#include <exception>
#include <functional>

class QUndoStack;

// What the steps of the project's rows are called on the undo stack, beside the drops'
// "3 件の名前変更".
namespace ProjectStepText {
inline const QString PatternDelete = QStringLiteral("パターンの削除");
inline const QString PatternDuplicate = QStringLiteral("パターンの複製");
inline const QString PatternOrder = QStringLiteral("パターンの並べ替え");
inline const QString PatternAdd = QStringLiteral("パターンの追加");
inline const QString PatternEdit = QStringLiteral("パターンの編集");
inline const QString VariableDelete = QStringLiteral("変数の削除");
inline const QString VariableOrder = QStringLiteral("変数の並べ替え");
inline const QString VariableAdd = QStringLiteral("変数の追加");
inline const QString VariableEdit = QStringLiteral("変数の編集");
} // namespace ProjectStepText

// Every change to the project's rows becomes a step of the window's undo stack, the same stack
// as the drops, so Ctrl+Z always takes back the latest change. A step keeps the rows before and
// after it. The window's own commands are recorded as they run; what the modeless pattern
// editors apply meanwhile is taken up as a step of its own the next time the window looks.
class TProjectSteps
{
public:
    using TAfterRestore = std::function<void()>;

    // A failure of an undo or redo waits in failure, as with the drops' steps.
    TProjectSteps(QUndoStack* stack, TAfterRestore afterRestore, std::exception_ptr& failure);

    // The rows as they stand are where the next step starts: after an open, a drop, an undo.
    void Rebase();
    // Keeps what changed since the last look (a pattern editor's work) as one step.
    void RecordPending();
    // Runs change and keeps what it changed as one step named caption; nothing changed, no step.
    template<typename Change> void Record(const QString& caption, const Change& change)
    {
        RecordPending();
        change();
        RecordSince(caption);
    }

private:
    // An empty caption: the rows tell what the change was.
    void RecordSince(const QString& caption);
    // True when the rows may differ from m_base; counts cost nothing, snapshots do.
    bool MayHaveChanged() const;
    void Push(const QString& caption, TProjectSnapshot after);

    QUndoStack* m_stack;
    TAfterRestore m_afterRestore;
    std::exception_ptr& m_failure;
    TProjectSnapshot m_base;
    qint64 m_changeCount = -1;
};
