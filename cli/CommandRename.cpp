// tarvolin-cli rename: renames the PATHs in place after one pattern, as one batch in the order
// given or asked for (--order): every new name is composed first, then one question on the
// terminal covers them all unless told --yes.
#include "BatchRename.h"
#include "CliCommon.h"
#include "CliJournal.h"
#include "Commands.h"
#include "ItemOrder.h"
#include "ItemPaths.h"
#include "Journal.h"
#include "NameSteps.h"
#include "SafeRename.h"
#include "StopSignals.h"
#include "TerminalQuestion.h"
#include "UnitData.h"

#include <iostream>

namespace {

const QString YesFlag = QStringLiteral("--yes");
const QString DryRunFlag = QStringLiteral("--dry-run");
const QString SaveFlag = QStringLiteral("--save");

// One question for the whole batch: the table of old and new paths, asked on the terminal.
bool AskOnTerminal(const TBatchPlan& plan)
{
    QStringList lines;
    bool numbered = false;
    for (const TBatchItem& item : plan.Items) {
        lines << item.Source + QStringLiteral(" -> ") + item.Target;
        numbered = numbered || item.Numbered;
    }
    if (numbered)
        lines << QStringLiteral("A number in brackets was added where the name is taken.");
    return Cli::AskYesNo(lines.join(u'\n'), QStringLiteral("Rename?"), std::cin);
}

} // namespace

int RunRename(const QStringList& arguments)
{
    Cli::TOptions options;
    QString error
        = Cli::ParseOptions(arguments, {YesFlag, DryRunFlag, SaveFlag, Cli::NoJournalFlag, Cli::OrderOption}, options);
    if (error.isEmpty() && options.Positional.size() < 3)
        error = QStringLiteral("rename takes a project file, a pattern and at least one path");
    if (const std::optional<int> exitCode = Cli::AnswerOptions(options, error))
        return *exitCode;
    const bool dryRun = options.Flags.contains(DryRunFlag);
    const bool asking = !options.Flags.contains(YesFlag) && !dryRun;
    if (asking && !Cli::IsTerminal(stdin)) {
        Cli::PrintError(
            QStringLiteral("nothing renamed: there is no terminal to confirm on; pass --yes to confirm all"));
        return 2;
    }

    const QString project = options.Positional.constFirst();
    TDataBase store;
    const int rId = Cli::OpenProjectPattern(store, options);
    if (rId < 0)
        return 2;

    bool allRenamed = true;
    QStringList sources;
    sources.reserve(options.Positional.size());
    for (const QString& path : options.Positional) {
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
    // are out even when the batch does not end. The lines are the only record undo has, so a
    // line that cannot be written stops the batch before the next move.
    QString outputFailure;
    const TBatchReport report = [&](const TBatchOutcome& item) {
        // A dry run meets what the move itself would refuse before it is tried.
        const QString reason
            = dryRun && item.Reason.isEmpty() ? SafeRename::NameLengthRefusal(item.Target) : item.Reason;
        if (item.Moved || (dryRun && reason.isEmpty())) {
            Cli::Write(stdout, Cli::Record(item.Source, item.Target));
            outputFailure = Cli::FlushOutput();
            if (!outputFailure.isEmpty())
                Cli::PrintError(QStringLiteral("standard output: %1: the line of %2 -> %3 is lost")
                                    .arg(outputFailure, item.Source, item.Target));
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
        if (asking && !AskOnTerminal(plan))
            return 1;
        if (dryRun) {
            RunBatch(plan, TRenameMode::DryRun, goOn, report);
        } else {
            const TJournal journal;
            TJournalWriter writer(options.Flags.contains(Cli::NoJournalFlag) ? nullptr : &journal, TJournalKind::Rename,
                                  0, Cli::ItemPath(project), plan.PatternName);
            Cli::CatchStopSignals();
            if (!RunJournaledBatch(plan, writer, goOn, report)) {
                Cli::PrintJournalRefusal(QStringLiteral("nothing renamed"), writer.Refusal());
                return 2;
            }
        }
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
