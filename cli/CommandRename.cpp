// tarvolin-cli rename: renames each PATH in place after one pattern, as a drop on the
// pattern would, asking on the terminal unless told --yes.
#include "CliCommon.h"
#include "Commands.h"
#include "DropRename.h"
#include "ItemPaths.h"
#include "SafeRename.h"
#include "UnitData.h"

#include <iostream>
#include <string>
#include <unistd.h>

namespace {

const QString YesFlag = QStringLiteral("--yes");
const QString DryRunFlag = QStringLiteral("--dry-run");
const QString SaveFlag = QStringLiteral("--save");

// The confirmation goes to standard error and the answer comes from the terminal, so that
// standard output carries nothing but the renames.
bool AskOnTerminal(const QString& text)
{
    Cli::Write(stderr, text + QStringLiteral("\nRename? [y/N] "));
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return answer == "y" || answer == "Y" || answer == "yes";
}

} // namespace

int RunRename(const QStringList& arguments)
{
    Cli::TOptions options;
    QString error = Cli::ParseOptions(arguments, {YesFlag, DryRunFlag, SaveFlag}, options);
    if (error.isEmpty() && options.Positional.size() < 3)
        error = QStringLiteral("rename takes a project file, a pattern and at least one path");
    if (const std::optional<int> exitCode = Cli::AnswerOptions(options, error))
        return *exitCode;
    const bool dryRun = options.Flags.contains(DryRunFlag);
    const bool asking = !options.Flags.contains(YesFlag) && !dryRun;
    if (asking && !isatty(STDIN_FILENO)) {
        Cli::PrintError(
            QStringLiteral("nothing renamed: there is no terminal to confirm on; pass --yes to confirm all"));
        return 2;
    }

    const QString project = options.Positional.constFirst();
    TDataBase store;
    const int rId = Cli::OpenProjectPattern(store, options);
    if (rId < 0)
        return 2;

    // Without a call-out every rename goes on, and no confirmation text is built.
    const TRenameConfirm confirm = asking ? TRenameConfirm(AskOnTerminal) : TRenameConfirm();
    const TRenameMode mode = dryRun ? TRenameMode::DryRun : TRenameMode::Move;
    bool allRenamed = true;
    for (const QString& path : options.Positional) {
        if (const QString refusal = Cli::RenameRefusal(path); !refusal.isEmpty()) {
            allRenamed = false;
            Cli::PrintError(refusal);
            continue;
        }
        store.SourceFileName = Cli::ItemPath(path);
        try {
            TRenameResult result = RenameDropped(rId, confirm, mode);
            // A dry run meets what the move itself would refuse before it is tried.
            if (dryRun)
                result.Reason = SafeRename::NameLengthRefusal(result.Target);
            if (!result.Confirmed) {
                allRenamed = false;
            } else if (result.Moved || (dryRun && result.Reason.isEmpty())) {
                Cli::Write(stdout, Cli::Record({store.SourceFileName, result.Target}));
            } else {
                allRenamed = false;
                Cli::PrintError(store.SourceFileName + QStringLiteral(": ") + result.Reason);
            }
        } catch (const StoreError& failure) {
            allRenamed = false;
            Cli::PrintError(store.SourceFileName + QStringLiteral(": ") + failure.Message);
        }
    }

    // The counters advanced; saving lets the next run continue the numbering.
    if (options.Flags.contains(SaveFlag) && !dryRun && store.Modified) {
        try {
            store.SaveToFile(project);
        } catch (const StoreError& failure) {
            Cli::PrintError(project + QStringLiteral(": ") + failure.Message);
            return 2;
        }
    }
    return allRenamed ? 0 : 1;
}
