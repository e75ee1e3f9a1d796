#pragma once

#include "DropUndo.h"
#include "ItemOrder.h"
#include "Journal.h"

#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

class QUndoStack;
class QWidget;
class TBatchProgressDialog;
class TProjectSteps;
struct TBatchPlan;
struct TBatchResult;

// The rename of items dropped on, or held for, the selected pattern: the single box for one,
// the table for several in the batch's order, one undo step, the journal's record. The window
// owns it and decides when; it reaches the window only through Window.
class DropRenamer
{
public:
    // What the rename needs of the window, and nothing more.
    class Window
    {
    public:
        // The parent of the boxes the rename shows.
        virtual QWidget* boxParent() = 0;
        virtual int selectedPattern() const = 0;
        virtual QUndoStack* undoStack() = 0;
        // A pattern editor's work and the counters a drop advanced are kept apart on the stack.
        virtual TProjectSteps& projectSteps() = 0;
        // What failed in an undo or a redo, raised once the stack has run it.
        virtual std::exception_ptr& stepFailure() = 0;
        virtual const TJournal* journal() const = 0;
        // The project open now, as the journal records it.
        virtual QString projectFile() const = 0;
        virtual void setStatusNote(const QString& text) = 0;
        // The lists show the counters and samples anew.
        virtual void refreshLists() = 0;

    protected:
        ~Window() = default;
    };

    explicit DropRenamer(Window& window);
    ~DropRenamer();

    // The items renamed with the selected pattern: the single box for one, the table for
    // several, one undo step. False when the confirmation was declined.
    bool renameWithSelectedPattern(const QStringList& items);

    // The first of the items in the batch's order, the samples' item. During a drag the dates
    // an order needs are read without a box (a drag cannot wait for one); for held items with
    // progress.
    QString sampleItem(const QStringList& items);
    QString sampleItem(const QStringList& items, const TPlanProgress& progress);
    // The items of a drag or of what the window holds, with what their orders know of them.
    TItemOrdering& orderingOf(const QStringList& items);
    // Other items came: what the orders knew is asked of the system anew.
    void forgetOrdering() { m_ordering.reset(); }
    // The order in which several items take counters: the one chosen last in the table of a
    // batch, the file manager's at first.
    TItemOrder batchOrder() const { return m_batchOrder; }

    // What the last undo or redo of a drop moved; none for a step of the project's rows.
    const std::optional<TStepOutcome>& stepOutcome() const { return m_stepOutcome; }
    void forgetStepOutcome() { m_stepOutcome.reset(); }

    // The progress of a batch of total items, when it is long enough to follow.
    std::unique_ptr<TBatchProgressDialog> progressFor(int total);

private:
    bool renameOne(const QString& source);
    // Several items: one confirmation with the table of new names, then the batch.
    bool renameSeveral(const QStringList& items);
    // The plan of the items in order, with a box once it takes longer than a moment; throws
    // PlanCancelled when the user stops it.
    TBatchPlan planInOrder(TItemOrdering& items, TItemOrder order);
    // Keeps a drop that moved something as one undo step.
    void pushDropStep(TDropStep step);
    // After an undo or a redo: the lists show the counters, and one box tells what stayed.
    void afterStepMoves(const TStepOutcome& outcome);
    // The store's item of the samples follows its rename, undo or redo.
    void followRenamedItems(const TBatchResult& moves);
    // The journal's record of a batch: a question when it cannot be written.
    TJournalWriter journalWriter(TJournalKind kind, const QString& pattern);

    Window& m_window;
    TItemOrder m_batchOrder = TItemOrder::Name;
    // The order was chosen in a table, not left as it was at first.
    bool m_batchOrderChosen = false;
    std::unique_ptr<TItemOrdering> m_ordering;
    std::optional<TStepOutcome> m_stepOutcome;
};
