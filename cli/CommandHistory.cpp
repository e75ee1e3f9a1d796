// tarvolin-cli history: the batches of the journal, newest first, one record a line.
#include "CliCommon.h"
#include "CliJournal.h"
#include "Commands.h"

int RunHistory(const QStringList& arguments)
{
    Cli::TOptions options;
    QString error = Cli::ParseOptions(arguments, {}, options);
    if (error.isEmpty() && (options.At || !options.Positional.isEmpty()))
        error = QStringLiteral("history takes no arguments");
    if (const std::optional<int> exitCode = Cli::AnswerOptions(options, error))
        return *exitCode;

    const TJournal journal;
    // The history reads every batch: damage inside a closed one is reported, and its items looked for.
    Cli::RecoverJournal(journal, true);
    for (const TJournalBatch& batch : journal.Batches()) {
        Cli::Write(stdout,
                   Cli::Record({batch.Id, batch.Time.toString(Qt::ISODate), static_cast<int>(batch.Items.size()),
                                batch.Pattern, Cli::BatchState(batch)}));
    }
    return 0;
}
