// tarvolin-cli rename: renames the PATHs in place after one pattern, as one batch in the order
// given or asked for (--order): every new name is composed first, then one question on the
// terminal covers them all unless told --yes.
#include "BatchRename.h"
#include "CliCommon.h"
#include "CliJournal.h"
#include "Commands.h"
#include "FieldBytes.h"
#include "ItemOrder.h"
#include "ItemPaths.h"
#include "Journal.h"
#include "NameSteps.h"
#include "PathList.h"
#include "SafeRename.h"
#include "StopSignals.h"
#include "SystemPath.h"
#include "TerminalQuestion.h"
#include "UnitData.h"

#include <fstream>
#include <iostream>

namespace {

const QString YesFlag = QStringLiteral("--yes");
const QString DryRunFlag = QStringLiteral("--dry-run");
const QString SaveFlag = QStringLiteral("--save");

// One question for the whole batch: the table of old and new paths, asked on the terminal.
bool AskOnTerminal(const TBatchPlan& plan, std::istream& answers)
{
    QStringList lines;
    bool numbered = false;
    for (const TBatchItem& item : plan.Items) {
        lines << item.Source + QStringLiteral(" -> ") + item.Target;
        numbered = numbered || item.Numbered;
    }
    if (numbered)
        lines << QStringLiteral("A number in brackets was added where the name is taken.");
    return Cli::AskYesNo(lines.join(u'\n'), QStringLiteral("Rename?"), answers);
}

// The most the lines of a rename take: each item's paths as a line prints them (an escape doubles
// a byte at most), with room for the number a target taken meanwhile gets.
qint64 MostLineBytes(const TBatchPlan& plan)
{
    const auto fieldBytes = [](const QString& path, const QByteArray& native) {
        const QByteArray bytes = native.isEmpty() ? SystemPath::ToNative(path) : native;
        return FieldBytes::ArePlain(bytes) ? bytes.size() : 2 * bytes.size();
    };
    constexpr qint64 numberBytes = 13;
    qint64 bytes = 0;
    for (const TBatchItem& item : plan.Items)
        bytes += fieldBytes(item.Source, item.SourceNative) + fieldBytes(item.Target, item.TargetNative) + 2
            + numberBytes;
    return bytes;
}

} // namespace

int RunRename(const QStringList& arguments)
{
    Cli::TOptions options;
    QString error = Cli::ParseOptions(
        arguments, {YesFlag, DryRunFlag, SaveFlag, Cli::NoJournalFlag, Cli::OrderOption, Cli::NullFlag}, options,
        {Cli::PathsFromOption});
    if (error.isEmpty())
        error = Cli::PathOptionsError(options, QStringLiteral("rename"));
    if (const std::optional<int> exitCode = Cli::AnswerOptions(options, error))
        return *exitCode;
    const bool dryRun = options.Flags.contains(DryRunFlag);
    const bool asking = !options.Flags.contains(YesFlag) && !dryRun;
    // With the paths on standard input the answer comes from the terminal itself.
    std::ifstream terminal;
    const bool fromTerminal = Cli::PathsOnStandardInput(options);
    if (asking && !(fromTerminal ? Cli::OpenTerminal(terminal) : Cli::IsTerminal(stdin))) {
        Cli::PrintError(
            QStringLiteral("nothing renamed: there is no terminal to confirm on; pass --yes to confirm all"));
        return 2;
    }

    const bool journaled = !dryRun && !options.Flags.contains(Cli::NoJournalFlag);
    const TJournal journal;
    // A batch cut short may have left an item under a temporary name, or the items it moved
    // where this batch plans names: it is found and ended first, as the window does when it
    // starts.
    if (journaled)
        Cli::RecoverJournal(journal);

    const QString project = options.Positional.constFirst();
    TDataBase store;
    const int rId = Cli::OpenProjectPattern(store, options);
    if (rId < 0)
        return 2;

    bool allRenamed = true;
    const std::optional<QStringList> given = Cli::GivenPaths(options, allRenamed);
    if (!given)
        return 2;
    QStringList sources;
    sources.reserve(given->size());
    for (const QString& path : *given) {
        if (const QString refusal = Cli::RenameRefusal(path); !refusal.isEmpty()) {
            allRenamed = false;
            Cli::PrintError(refusal);
            continue;
        }
        sources << Cli::ItemPath(path);
    }
    // Every path was refused: there is nothing to ask about.
    if (sources.isEmpty())
        return 1;

    // Each outcome is written as soon as it is known: the lines of the items already moved
    // are out even when the batch does not end. A line that cannot be written stops the batch
    // before the next move. Without the journal the lines are the only record undo has: each is
    // handed to the system at once. With it, the first line is (an output that takes nothing
    // stops the batch before its second move), then the lines go out at least every few
    // hundredths of a second, as the journal's own lines do: a write per item would cost the
    // batch a good part of its time.
    QString outputFailure;
    const bool lineByLine = options.Flags.contains(Cli::NoJournalFlag) && !dryRun;
    Cli::TOutputPace pace;
    const auto flushLines = [&] {
        const int lines = pace.Flushed();
        outputFailure = Cli::FlushOutput();
        if (!outputFailure.isEmpty())
            Cli::PrintError(QStringLiteral("standard output: %1: the last %2 line(s) are lost%3")
                                .arg(outputFailure)
                                .arg(lines)
                                .arg(dryRun ? QString() : QStringLiteral("; the journal holds their moves")));
    };
    const TBatchReport report = [&](const TBatchOutcome& item) {
        // A dry run meets what the move itself would refuse before it is tried.
        const QString reason
            = dryRun && item.Reason.isEmpty() ? SafeRename::NameLengthRefusal(item.Target) : item.Reason;
        if (item.Moved || (dryRun && reason.isEmpty())) {
            Cli::WriteRecord(stdout, item.Source, item.SourceNative, item.Target, item.TargetNative);
            if (lineByLine || pace.LineWritten())
                flushLines();
        } else {
            allRenamed = false;
            Cli::PrintError(item.Source + QStringLiteral(": ") + reason);
        }
    };
    // A signal, or standard output that can no longer be written, stops the batch before its
    // next item; the move under way is finished.
    const TBatchProgress goOn = [&](int done, int total) {
        if (Cli::StopSignal() != 0)
            return false;
        if (outputFailure.isEmpty())
            return true;
        Cli::PrintError(QStringLiteral("stopped: %1 item(s) left as they are").arg(total - done));
        return false;
    };
    try {
        const TBatchPlan plan = PlanBatch(rId, InItemOrder(sources, options.Order), options.At.value_or(QDateTime()));
        // Without the journal the lines are undo's only record: undo must be able to read them.
        if (lineByLine && MostLineBytes(plan) > Cli::MaxLogBytes) {
            Cli::PrintError(QStringLiteral("nothing renamed: the lines of this batch could take more than the %1 MiB "
                                           "undo reads; rename the items in smaller batches")
                                .arg(Cli::MaxLogBytes / (1024 * 1024)));
            return 2;
        }
        if (asking && !AskOnTerminal(plan, fromTerminal ? static_cast<std::istream&>(terminal) : std::cin))
            return 1;
        if (dryRun) {
            RunBatch(plan, TRenameMode::DryRun, goOn, report);
        } else {
            TJournalWriter writer(journaled ? &journal : nullptr, TJournalKind::Rename, 0, Cli::ItemPath(project),
                                  plan.PatternName);
            Cli::CatchStopSignals();
            const std::optional<TBatchResult> result = RunJournaledBatch(plan, writer, goOn, report);
            if (!result) {
                Cli::PrintJournalRefusal(QStringLiteral("nothing renamed"), writer.Refusal());
                return 2;
            }
            // What moved stands; the next run's recovery finds it, as after a kill.
            if (!result->JournalFailure.isEmpty()) {
                allRenamed = false;
                Cli::PrintError(
                    QStringLiteral("stopped: the journal cannot be written (%1); %2 item(s) left as they are")
                        .arg(result->JournalFailure)
                        .arg(plan.Items.size() - result->Items.size()));
            }
        }
        if (outputFailure.isEmpty() && pace.Pending() > 0)
            flushLines();
    } catch (const TNameStepError& failure) {
        // The pattern itself is at fault, not the items: nothing was renamed.
        Cli::PrintError(QStringLiteral("pattern %1: %2").arg(store.ReadPatternName(rId), failure.Message));
        return 2;
    } catch (const StoreError& failure) {
        Cli::PrintError(failure.Message);
        return 1;
    }

    // The counters advanced; saving lets the next run continue the numbering.
    if (options.Flags.contains(SaveFlag) && !dryRun && store.Modified) {
        try {
            store.SaveToFile(project);
        } catch (const StoreError& failure) {
            Cli::PrintError(project + QStringLiteral(": ") + failure.Message);
            return ProjectNotSaved;
        }
    }
    if (Cli::StopSignal() != 0)
        return Cli::StopExitCode();
    return allRenamed && outputFailure.isEmpty() ? 0 : 1;
}
