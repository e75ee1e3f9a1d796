#include "JournalQuestions.h"

#include "MessageBox.h"
#include "PathPieces.h"
#include "SystemPath.h"

bool AskGoOnWithoutJournal(QWidget* window, const QString& reason)
{
    return ShowMessageCentered(window,
                               QStringLiteral("名前の変更の履歴を記録できません。\n%1\n\n履歴を記録せずに続けますか？")
                                   .arg(SystemPath::ForDisplay(reason)),
                               TMsgDlgType::Confirmation, TMsgDlgBtn::OK | TMsgDlgBtn::Cancel, TMsgDlgBtn::Cancel)
        == TModalResult::OK;
}

TJournalRefused JournalRefusedQuestion(QWidget* window)
{
    return [window](const QString& reason) { return AskGoOnWithoutJournal(window, reason); };
}

bool AskPutBackInterrupted(QWidget* window, const TJournalBatch& batch)
{
    QStringList names;
    constexpr int MaxNames = 10;
    for (const TJournalItem& item : batch.Items) {
        if (!item.Moved())
            continue;
        if (names.size() == MaxNames) {
            names << QStringLiteral("ほか %1 件").arg(batch.MovedCount() - MaxNames);
            break;
        }
        names << QStringLiteral("「%1」→「%2」").arg(PathPieces::Name(item.OldPath), PathPieces::Name(item.Where()));
    }
    const QString text
        = QStringLiteral(
              "前回の名前の変更（%1、パターン： %2）が途中で終わっています。\n%3 件は新しい名前に変更済みです。\n%4\n\n"
              "元の名前に戻しますか？")
              .arg(batch.Time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")), batch.Pattern)
              .arg(batch.MovedCount())
              .arg(names.join(u'\n'));
    return ShowMessageCentered(window, SystemPath::ForDisplay(text), TMsgDlgType::Confirmation,
                               TMsgDlgBtn::Yes | TMsgDlgBtn::No, TMsgDlgBtn::Yes)
        == TModalResult::Yes;
}
