#pragma once

#include "Journal.h"

class QWidget;

// The window's questions about the journal.

// The journal cannot be written: asks whether to go on without it; true goes on.
bool AskGoOnWithoutJournal(QWidget* window, const QString& reason);
// The call-out that asks it over window.
TJournalRefused JournalRefusedQuestion(QWidget* window);

// A batch that did not end (a crash): which items it had moved; true puts them back.
bool AskPutBackInterrupted(QWidget* window, const TJournalBatch& batch);
