#include "CliJournal.h"

#include "CliCommon.h"
#include "JournalUndo.h"

namespace Cli {

const QString NoJournalFlag = QStringLiteral("--no-journal");

void RecoverJournal(const TJournal& journal, bool everyBatch)
{
    // Reported, then cut off, so that the next run does not report it again; a closed batch cut
    // after its damage is unfinished then, and recovery looks for the items its lost lines moved.
    const std::vector<TJournalBatch> batches
        = everyBatch ? journal.BatchesDamagedOrNotClosed() : journal.BatchesNotClosed();
    const QString damage = TJournal::DamageReport(batches);
    if (!damage.isEmpty())
        PrintError(damage);
    journal.CutDamage(batches);
    for (const TRecoveredBatch& recovered : RecoverUnfinishedBatches(journal)) {
        const TJournalBatch& batch = recovered.Batch;
        QString text;
        if (batch.Kind == TJournalKind::Undo)
            text
                = QStringLiteral("batch %1, an undo of batch %2, was interrupted: %3 of %4 item(s) had their old names "
                                 "back; tarvolin-cli undo --batch %2 gives the rest theirs")
                      .arg(batch.Id)
                      .arg(batch.Reverses)
                      .arg(batch.MovedCount())
                      .arg(batch.Items.size());
        else
            text = QStringLiteral("batch %1 was interrupted: %2 of %3 item(s) had been renamed; "
                                  "tarvolin-cli undo --batch %1 gives them their old names back")
                       .arg(batch.Id)
                       .arg(batch.MovedCount())
                       .arg(batch.Items.size());
        if (batch.Incomplete)
            text += QStringLiteral("; its record was cut among its items: items after the cut are not known");
        if (recovered.ExtraNamesRemoved > 0)
            text += QStringLiteral("; %1 extra name(s) a cut move had left were removed")
                        .arg(recovered.ExtraNamesRemoved);
        if (recovered.Lost > 0)
            text += QStringLiteral("; %1 item(s) were not found").arg(recovered.Lost);
        for (const QString& parked : recovered.Parked)
            text += QStringLiteral("; %1 stays under this temporary name: no name of its own is free").arg(parked);
        PrintError(text);
    }
}

QString BatchState(const TJournalBatch& batch)
{
    const QString moved = QStringLiteral("%1 of %2 moved").arg(batch.MovedCount()).arg(batch.Items.size());
    switch (::BatchState(batch)) {
    case TBatchState::Unfinished:
        return QStringLiteral("unfinished");
    case TBatchState::Interrupted:
        return QStringLiteral("interrupted: ") + moved;
    case TBatchState::Renamed:
        return QStringLiteral("renamed");
    case TBatchState::Undone:
        return QStringLiteral("undone");
    case TBatchState::UndoOf:
        return QStringLiteral("undo of %1").arg(batch.Reverses);
    case TBatchState::RedoOf:
        return QStringLiteral("redo of %1").arg(batch.Reverses);
    case TBatchState::UndoInterrupted:
        return QStringLiteral("undo of %1, interrupted: ").arg(batch.Reverses) + moved;
    }
    return {};
}

void PrintJournalRefusal(const QString& what, const QString& reason)
{
    PrintError(QStringLiteral("%1: the journal cannot be written (%2); pass --no-journal to go on without it")
                   .arg(what, reason));
}

} // namespace Cli
