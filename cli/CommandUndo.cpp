// tarvolin-cli undo: gives the items a rename moved their old names back, from the lines the
// rename printed or from a batch of the journal, last line first, never replacing what stands
// at an old name and never moving an item that stands where the renamed one stood.
#include "CliCommon.h"
#include "CliJournal.h"
#include "Commands.h"
#include "FolderMoves.h"
#include "FreeTarget.h"
#include "InputBytes.h"
#include "ItemPaths.h"
#include "JournalUndo.h"
#include "RenameLog.h"
#include "SafeRename.h"
#include "StopSignals.h"
#include "SystemPath.h"
#include "TerminalQuestion.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString YesFlag = QStringLiteral("--yes");
const QString DryRunFlag = QStringLiteral("--dry-run");
const QString BatchOption = QStringLiteral("--batch");

const QString ReplacedItemText = QStringLiteral("another item has taken its place since the rename");

// Every log a rename prints stays below this; /dev/zero does not.
constexpr qint64 MaxLogBytes = Cli::MaxLogBytes;

// The system's codes for what the real move meets: the item gone, its old name taken.
#ifdef _WIN32
constexpr int ItemGone = ERROR_FILE_NOT_FOUND;
constexpr int NameTaken = ERROR_ALREADY_EXISTS;
#else
constexpr int ItemGone = ENOENT;
constexpr int NameTaken = EEXIST;
#endif

// What the dry run has done so far, on top of what stands on disk: a later line of the log
// undone first may free the old name of an earlier one.
class TDryRunState
{
public:
    bool Exists(const QString& path) const
    {
        const auto known = FItems.constFind(SameItemKey(path));
        return known != FItems.constEnd() ? *known : SafeRename::IsExistingItem(path);
    }
    void Move(const QString& from, const QString& to)
    {
        FItems[SameItemKey(from)] = false;
        FItems[SameItemKey(to)] = true;
    }

private:
    // Keyed as the file system tells names apart.
    QHash<QString, bool> FItems;
};

// The move the real run makes, or the check the dry run makes; the reason when it fails. With
// an identity, only the item that was renamed is moved.
QString MoveBack(const Cli::TRenameLogLine& line, const std::optional<TItemIdentity>& identity, bool dryRun,
                 TDryRunState& dryRunState)
{
    // The dry run has moved nothing: what stands at the new path is still what the real run meets.
    if (const std::optional<TItemIdentity> standing = ItemIdentity::Read(line.NewPath);
        identity && standing && *standing != *identity)
        return ReplacedItemText;
    if (!dryRun) {
        const SafeRename::TMoveResult moved = SafeRename::MoveWithoutReplacing(line.NewPath, line.OldPath);
        return moved.Succeeded ? QString() : moved.Reason;
    }
    if (!dryRunState.Exists(line.NewPath))
        return qt_error_string(ItemGone);
    if (dryRunState.Exists(line.OldPath))
        return qt_error_string(NameTaken);
    dryRunState.Move(line.NewPath, line.OldPath);
    return {};
}

QString ConfirmationText(const std::vector<Cli::TRenameLogLine>& lines)
{
    QString text;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        text += SystemPath::ForDisplay(line->NewPath) + QStringLiteral(" -> ") + SystemPath::ForDisplay(line->OldPath)
            + u'\n';
    return text + QStringLiteral("%1 item(s) get their old names back.").arg(lines.size());
}

// What an undo moves back: the lines, first to last as renamed, each with the identity the
// journal recorded for it (none where it recorded nothing), and the batch they undo.
struct TUndoLines
{
    std::vector<Cli::TRenameLogLine> Lines;
    std::vector<std::optional<TItemIdentity>> Identities;
    TJournalBatch Batch;
};

// Takes "--batch ID" (also "--batch=ID") out of the arguments; the error when ID is no number.
QString TakeBatchOption(QStringList& arguments, int& batchId)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString argument = arguments[i];
        if (argument == u"--")
            break;
        if (argument != BatchOption && !argument.startsWith(BatchOption + u'='))
            continue;
        QString text = argument.mid(BatchOption.size() + 1);
        arguments.removeAt(i);
        if (argument == BatchOption) {
            if (i == arguments.size())
                return QStringLiteral("--batch needs a batch's ID (tarvolin-cli history lists them)");
            text = arguments.takeAt(i);
        }
        bool read = false;
        batchId = text.toInt(&read);
        if (!read || batchId <= 0)
            return QStringLiteral("--batch: %1 is no batch's ID").arg(text);
        return {};
    }
    return {};
}

// The lines of the log file; false after saying why there are none.
bool ReadLog(const QString& log, const TJournal& journal, TUndoLines& undo)
{
    QByteArray bytes;
    if (!Cli::ReadInputBytes(log, MaxLogBytes, bytes))
        return false;
    if (bytes.size() > MaxLogBytes) {
        Cli::PrintError(log
                        + QStringLiteral(": larger than %1 MiB, no log of rename; nothing restored")
                              .arg(MaxLogBytes / (1024 * 1024)));
        return false;
    }
    // An interrupted rename may have cut its last line inside a path: that path names another item.
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
        Cli::PrintError(log + QStringLiteral(": the last line has no newline: the log was cut; nothing restored"));
        return false;
    }
    Cli::TRenameLog lines = Cli::ReadRenameLog(bytes);
    if (!lines.Error.isEmpty()) {
        Cli::PrintError(log + QStringLiteral(": ") + lines.Error + QStringLiteral("; nothing restored"));
        return false;
    }
    for (Cli::TRenameLogLine& line : lines.Lines) {
        line.OldPath = Cli::ItemPath(line.OldPath);
        line.NewPath = Cli::ItemPath(line.NewPath);
    }
    // An item that kept its name has nothing to give back.
    lines.Lines.erase(std::remove_if(lines.Lines.begin(), lines.Lines.end(),
                                     [](const Cli::TRenameLogLine& line) { return line.OldPath == line.NewPath; }),
                      lines.Lines.end());
    undo.Lines = std::move(lines.Lines);

    // The log has no identities; the journal's record of the same moves has, newest first.
    struct TRecorded
    {
        std::optional<TItemIdentity> Identity;
        int BatchId;
    };
    QHash<QString, TRecorded> recorded;
    const std::vector<TJournalBatch> batches = journal.Batches();
    for (const TJournalBatch& batch : batches) {
        for (const TJournalItem& item : batch.Items) {
            if (item.Moved())
                recorded.insert(SameItemKey(item.OldPath) + u'\t' + SameItemKey(item.Where()),
                                {item.Identity, batch.Id});
        }
    }
    // The log undoes one batch when every line the journal knows came from it.
    int batchId = -1;
    for (const Cli::TRenameLogLine& line : undo.Lines) {
        const auto found = recorded.constFind(SameItemKey(line.OldPath) + u'\t' + SameItemKey(line.NewPath));
        undo.Identities.push_back(found == recorded.constEnd() ? std::nullopt : found->Identity);
        if (found != recorded.constEnd())
            batchId = batchId == -1 || batchId == found->BatchId ? found->BatchId : 0;
    }
    undo.Batch.Id = std::max(batchId, 0);
    return true;
}

// The moved items of a batch of the journal: the one chosen, or the newest rename or redo not
// undone yet. False after saying why there are none.
bool ReadJournalBatch(const TJournal& journal, int batchId, TUndoLines& undo)
{
    std::optional<TJournalBatch> chosen;
    // Read with the rest: an undo stopped before its end left some of the batch's items back.
    std::vector<TJournalBatch> batches = journal.Batches();
    if (batchId > 0) {
        for (TJournalBatch& batch : batches) {
            if (batch.Id == batchId)
                chosen = std::move(batch);
        }
        if (!chosen) {
            Cli::PrintError(
                QStringLiteral("no batch %1 in the journal (tarvolin-cli history lists them)").arg(batchId));
            return false;
        }
    } else {
        for (TJournalBatch& batch : batches) {
            if (batch.Kind != TJournalKind::Undo && !batch.Undone && batch.MovedCount() > 0) {
                chosen = std::move(batch);
                break;
            }
        }
        if (!chosen) {
            Cli::PrintError(QStringLiteral("the journal holds no batch to undo"));
            return false;
        }
    }
    for (const TJournalItem& item : chosen->Items) {
        if (!item.Moved())
            continue;
        undo.Lines.push_back({item.OldPath, item.Where()});
        undo.Identities.push_back(item.Identity);
    }
    undo.Batch = std::move(*chosen);
    return true;
}

} // namespace

int RunUndo(const QStringList& arguments)
{
    Cli::TOptions options;
    QStringList rest = arguments;
    int batchId = 0;
    QString error = TakeBatchOption(rest, batchId);
    if (error.isEmpty())
        error = Cli::ParseOptions(rest, {YesFlag, DryRunFlag, Cli::NoJournalFlag}, options);
    if (error.isEmpty() && options.At)
        error = QStringLiteral("undo takes no --at");
    if (error.isEmpty()
        && (options.Positional.size() > 1
            || (options.Positional.size() == 1 && options.Positional.constFirst().isEmpty())
            || (batchId > 0 && !options.Positional.isEmpty())))
        error = QStringLiteral("undo takes one log (the lines rename printed, or - for standard input), or --batch ID, "
                               "or nothing for the newest batch");
    if (const std::optional<int> exitCode = Cli::AnswerOptions(options, error))
        return *exitCode;

    const TJournal journal;
    // An undo reads every batch: damage inside a closed one is reported, and its items looked for.
    Cli::RecoverJournal(journal, true);
    const bool fromLog = !options.Positional.isEmpty();
    const QString log = fromLog ? options.Positional.constFirst() : QString();
    TUndoLines undo;
    if (!(fromLog ? ReadLog(log, journal, undo) : ReadJournalBatch(journal, batchId, undo)))
        return 2;
    std::vector<Cli::TRenameLogLine>& lines = undo.Lines;

    const bool dryRun = options.Flags.contains(DryRunFlag);
    if (!dryRun && !options.Flags.contains(YesFlag) && !lines.empty()) {
        // With the log on standard input the answer comes from the terminal itself.
        std::ifstream terminal;
        const bool onTerminal = log == u"-" ? Cli::OpenTerminal(terminal) : Cli::IsTerminal(stdin);
        if (!onTerminal) {
            Cli::PrintError(
                QStringLiteral("nothing restored: there is no terminal to confirm on; pass --yes to confirm all"));
            return 2;
        }
        if (!Cli::AskYesNo(ConfirmationText(lines), QStringLiteral("Undo?"),
                           log == u"-" ? static_cast<std::istream&>(terminal) : std::cin))
            return 1;
    }

    // Recorded in the order the moves are made: last line first.
    std::vector<TPlannedMove> moves;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        moves.push_back({line->NewPath, line->OldPath});
    // Each folder is opened once for the whole undo.
    const FolderMoves::TKeepFoldersOpen openFolders;
    TJournalWriter writer(dryRun || options.Flags.contains(Cli::NoJournalFlag) ? nullptr : &journal, TJournalKind::Undo,
                          undo.Batch.Id, undo.Batch.Project, undo.Batch.Pattern);
    if (!writer.Begin(moves)) {
        Cli::PrintJournalRefusal(QStringLiteral("nothing restored"), writer.Refusal());
        return 2;
    }
    bool allRestored = true;
    const auto printOutcome = [&](const QString& from, const QString& to, const QString& reason) {
        if (reason.isEmpty()) {
            Cli::Write(stdout, Cli::Record(from, to));
            return;
        }
        allRestored = false;
        Cli::PrintError(from + QStringLiteral(": not moved back to ") + to + QStringLiteral(": ") + reason);
    };
    if (dryRun) {
        // In the real run's order: a swap parks one item under a name no item holds.
        std::vector<QString> fromKeys;
        std::vector<QString> toKeys;
        for (const TPlannedMove& move : moves) {
            fromKeys.push_back(SameItemKey(move.OldPath));
            toKeys.push_back(SameItemKey(move.NewPath));
        }
        TDryRunState dryRunState;
        QString parkedReason;
        for (const TMoveStep& step : OrderMoves(fromKeys, toKeys)) {
            const size_t line = lines.size() - 1 - static_cast<size_t>(step.Index);
            const Cli::TRenameLogLine& undone = lines[line];
            const QString parked = undone.NewPath + QStringLiteral("\n(parked)");
            switch (step.Kind) {
            case TMoveStep::TKind::Direct:
                printOutcome(undone.NewPath, undone.OldPath,
                             MoveBack(undone, undo.Identities[line], true, dryRunState));
                break;
            case TMoveStep::TKind::ToTemporary:
                parkedReason = MoveBack({parked, undone.NewPath}, undo.Identities[line], true, dryRunState);
                break;
            case TMoveStep::TKind::FromTemporary:
                if (parkedReason.isEmpty())
                    parkedReason = MoveBack({undone.OldPath, parked}, std::nullopt, true, dryRunState);
                printOutcome(undone.NewPath, undone.OldPath, parkedReason);
                break;
            }
        }
    } else {
        // As one set: an old name another item of the batch took is free once that item is back
        // at its own, and a swap goes through a temporary name.
        std::vector<TSetMove> setMoves;
        std::vector<std::optional<TItemIdentity>> identities;
        for (size_t index = 0; index < moves.size(); ++index) {
            setMoves.push_back({moves[index].OldPath, moves[index].NewPath, TargetNameOf(moves[index].NewPath)});
            identities.push_back(undo.Identities[lines.size() - 1 - index]);
        }
        // A signal stops the undo before its next item, as it stops a rename; the undo stays
        // unfinished, and the next undo goes on with the same batch.
        const TBatchProgress goOn = [](int done, int) {
            Cli::WaitAtForTesting(done);
            return Cli::StopSignal() == 0;
        };
        Cli::CatchStopSignals();
        const TBatchResult result = MoveCheckedSet(setMoves, identities, TTakenTarget::Fails, writer, goOn,
                                                   [&](const TBatchOutcome& outcome) {
                                                       QString reason = outcome.Moved ? QString() : outcome.Reason;
                                                       if (reason == ReplacedItemReason())
                                                           reason = ReplacedItemText;
                                                       printOutcome(outcome.Source, outcome.Target, reason);
                                                   });
        if (result.Cancelled) {
            writer.Stopped();
            allRestored = false;
            QString text = result.JournalFailure.isEmpty()
                ? QStringLiteral("stopped")
                : QStringLiteral("stopped: the journal cannot be written (%1)").arg(result.JournalFailure);
            text += QStringLiteral(": %1 item(s) keep their new names").arg(setMoves.size() - result.Items.size());
            if (undo.Batch.Id > 0)
                text += QStringLiteral("; tarvolin-cli undo --batch %1 goes on with them").arg(undo.Batch.Id);
            Cli::PrintError(text);
        }
    }
    writer.End();
    // What the journal lost cannot be put back: the undo says so rather than look complete.
    if (undo.Batch.Incomplete) {
        allRestored = false;
        Cli::PrintError(QStringLiteral("batch %1: its record was cut among its items; items after the cut are not "
                                       "known and were not restored")
                            .arg(undo.Batch.Id));
    }
    const int exitCode = Cli::FinishOutput(allRestored ? 0 : 1);
    return Cli::StopSignal() != 0 ? Cli::StopExitCode() : exitCode;
}
