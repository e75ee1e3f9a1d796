#include "CliJournal.h"

#include "CliCommon.h"
#include "JournalUndo.h"

namespace Cli {

const QString NoJournalFlag = QStringLiteral("--no-journal");

void RecoverJournal(const TJournal& journal)
{
    // Reported, then cut off, so that the next run does not report it again.
    const std::vector<TJournalBatch> batches = journal.BatchesNotClosed();
    const QString damage = TJournal::DamageReport(batches);
    if (!damage.isEmpty())
        PrintError(damage);
    journal.CutDamage(batches);
    for (const TRecoveredBatch& recovered : RecoverUnfinishedBatches(journal)) {
        QString text = QStringLiteral("batch %1 was interrupted: %2 of %3 item(s) had been renamed; "
                                      "tarvolin-cli undo --batch %1 gives them their old names back")
                           .arg(recovered.Batch.Id)
                           .arg(recovered.Batch.MovedCount())
                           .arg(recovered.Batch.Items.size());
        if (recovered.ExtraNamesRemoved > 0)
            text += QStringLiteral("; %1 extra name(s) a cut move had left were removed")
                        .arg(recovered.ExtraNamesRemoved);
        if (recovered.Lost > 0)
            text += QStringLiteral("; %1 item(s) were not found").arg(recovered.Lost);
        PrintError(text);
    }
}

QString BatchState(const TJournalBatch& batch)
{
    if (!batch.Ended)
        return QStringLiteral("unfinished");
    switch (batch.Kind) {
    case TJournalKind::Undo:
        return QStringLiteral("undo of %1").arg(batch.Reverses);
    case TJournalKind::Redo:
        return batch.Undone ? QStringLiteral("undone") : QStringLiteral("redo of %1").arg(batch.Reverses);
    case TJournalKind::Rename:
        break;
    }
    return batch.Undone ? QStringLiteral("undone") : QStringLiteral("renamed");
}

void PrintJournalRefusal(const QString& what, const QString& reason)
{
    PrintError(QStringLiteral("%1: the journal cannot be written (%2); pass --no-journal to go on without it")
                   .arg(what, reason));
}

} // namespace Cli
