// The journal as the window uses it: recovery at the start, the history window (the record
// of each batch is DropRenamer's). One of TFormMain's files (with UnitMain.cpp, MainDrop.cpp...).
#include "BatchProgressDialog.h"
#include "BatchTexts.h"
#include "HistoryDialog.h"
#include "JournalQuestions.h"
#include "JournalUndo.h"
#include "MessageBox.h"
#include "SystemPath.h"
#include "UnitMain.h"

TJournalRefused TFormMain::JournalRefusedQuestion()
{
    return ::JournalRefusedQuestion(this);
}

void TFormMain::RecoverJournal()
{
    // Reported, then cut off, so that the next start does not report it again.
    const std::vector<TJournalBatch> batches = Journal.BatchesNotClosed();
    const QString damage = TJournal::DamageReport(batches);
    if (!damage.isEmpty())
        ShowInformation(this,
                        QStringLiteral("名前の変更の履歴の一部が壊れています。壊れた箇所の前まで読み込みました。\n%1")
                            .arg(SystemPath::ForDisplay(damage)));
    Journal.CutDamage(batches);
    for (const TRecoveredBatch& recovered : RecoverUnfinishedBatches(Journal)) {
        for (const QString& parked : recovered.Parked)
            ShowInformation(this,
                            QStringLiteral("「%1」は一時的な名前のまま残っています。元の名前も新しい名前も使えません。")
                                .arg(SystemPath::ForDisplay(parked)));
        // An undo cut short is gone on with: what it asks is putting back the rest of its batch.
        // Declined, the batch stays interrupted in the history, to be put back from there.
        TJournalBatch batch = recovered.Batch;
        if (batch.Kind == TJournalKind::Undo) {
            std::optional<TJournalBatch> reversed;
            for (TJournalBatch& kept : Journal.Batches()) {
                if (kept.Id == batch.Reverses)
                    reversed = std::move(kept);
            }
            if (!reversed || reversed->Undone || reversed->MovedCount() == 0)
                continue;
            batch = std::move(*reversed);
        }
        if (batch.MovedCount() == 0 || !AskPutBackInterrupted(this, batch))
            continue;
        std::unique_ptr<TBatchProgressDialog> progress = FRenamer->progressFor(batch.MovedCount());
        const TJournalUndoResult result = UndoJournalBatch(
            &Journal, batch, progress ? progress->Callback() : TBatchProgress(), JournalRefusedQuestion());
        progress.reset();
        if (!result.Refused)
            SetStatusNote(GetRecoveredNote(result.Moves));
        const QString report = GetStepReportText(TStepOutcome {false, {}, result.Moves, {}});
        if (!result.Refused && !report.isEmpty())
            ShowInformation(this, report);
    }
}

void TFormMain::ActionHistoryExecute()
{
    THistoryDialog dialog(this, Journal);
    dialog.exec();
}
