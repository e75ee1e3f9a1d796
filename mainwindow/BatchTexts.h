#pragma once

#include "BatchRename.h"
#include "DropUndo.h"

#include <QString>

// The texts the window shows around a drop of several items.

// A pattern's sample while further items are dragged along with the first one.
QString SampleWithFurtherItems(const QString& sample, int further);

// The lines above the confirmation's table: how many items are renamed, and after which pattern.
QString GetBatchConfirmText(const TBatchPlan& plan);
// The mark of a row whose new name was given a number, and the note that explains it.
QString BatchNumberedMark();
QString BatchNumberedNote();

// The information after a batch in which items failed: each failed item's name and the
// system's reason, the first MaxListedFailures of them; empty when none failed.
QString GetBatchFailureText(const TBatchResult& result);
constexpr int MaxListedFailures = 20;
// The information after a batch: when it was stopped, how many items were renamed and how many
// were left as they were, why the journal stopped it, then the failures as above; empty when it
// ran through without any.
QString GetBatchEndText(const TBatchPlan& plan, const TBatchResult& result);

// What an undo step of a drop is called in the captions of undo and redo.
QString GetUndoStepText(int items);
// The information after an undo or redo in which items failed, each with the name it was to
// get, or, on a redo, took a number because their name was taken meanwhile; empty
// when neither happened.
QString GetStepReportText(const TStepOutcome& outcome);
