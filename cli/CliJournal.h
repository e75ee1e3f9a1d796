#pragma once

#include "Journal.h"

#include <QString>

// The journal as the commands use it: where it is, what recovery found, how the batches print.
namespace Cli {

extern const QString NoJournalFlag;

// The most undo reads of a log. A rename prints no more for any batch it renames: a line an
// item, about as long as the item's line in the journal, and the journal reads twice what a
// batch may write; without the journal a rename refuses a batch whose lines could be longer.
constexpr qint64 MaxLogBytes = TJournal::MaxReadBytes;

// Ends the batches a crash or a kill left unfinished, and says on standard error what each had
// moved and how to put it back, and once, which batch files are damaged. everyBatch: closed
// batches are read too, for damage inside them (a command that reads every batch anyway).
void RecoverJournal(const TJournal& journal, bool everyBatch = false);

// The state of a batch as history prints it: renamed, undone, unfinished, interrupted (N of M
// moved), undo of N, redo of N.
QString BatchState(const TJournalBatch& batch);

// Why the journal refused a batch, and how to go on without it.
void PrintJournalRefusal(const QString& what, const QString& reason);

} // namespace Cli
