#pragma once

#include "FreeTarget.h"
#include "ItemIdentity.h"
#include "StoreErrors.h"

#include <QString>
#include <functional>
#include <optional>

class TJournalWriter;

// The rename of the item named by the store's SourceFileName, in place in its own folder.

struct TRenameResult
{
    // False when the confirmation was declined: then nothing at all has changed.
    bool Confirmed = false;
    bool Moved = false;
    // The path the item was given, or was to be given when the move failed.
    QString Target;
    // The system's reason when the move failed.
    QString Reason;
    // The composed name's pieces: where the next free number goes when Target is taken.
    TTargetName Name;
    // The item's identity before the move; none when it could not be asked.
    std::optional<TItemIdentity> Identity = {};
};

// Receives the confirmation text and answers true to go on. An empty call-out goes on
// without asking, and the text is not built.
using TRenameConfirm = std::function<bool(const QString& text)>;

enum class TRenameMode
{
    Move,
    // Everything but the move: the counters advance in the store, the file system is untouched.
    DryRun,
};

// Renames the item after pattern rId. Composition errors and InvalidNameError end it before
// the confirmation. Once confirmed, the counters stay advanced even if the move fails. The
// move is recorded in journal when given; a journal that refuses it (Begin) leaves the item
// unmoved, with the refusal as the reason.
TRenameResult RenameDropped(int rId, const TRenameConfirm& Confirm, TRenameMode mode = TRenameMode::Move,
                            TJournalWriter* journal = nullptr);

// The four lines shown before a rename; when Sample is taken, a fifth with the name the item
// will get instead (its next free number) and the note on numbering. A byte of a name that is
// not UTF-8 shows as U+FFFD.
QString GetRenameConfirmText(const QString& SourceFileName, const QString& Folder, const QString& Sample);

// Folder/BaseExtension, or the first of "Base (1)", "Base (2)", ... that no file or folder holds.
QString GetFreeRenameTarget(const QString& Folder, const QString& Base, const QString& Extension);

// Called with the target path right before every move attempt; tests create the target there.
void SetBeforeMoveForTesting(std::function<void(const QString& target)> beforeMove);
