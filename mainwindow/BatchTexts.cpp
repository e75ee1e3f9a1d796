#include "BatchTexts.h"

#include "PathPieces.h"
#include "SystemPath.h"

#include <algorithm>
#include <functional>

namespace {

// A heading over the lines of the first MaxListedFailures items of total: a box with thousands
// of lines would reach below the screen, so the count tells the rest.
QString ListedLines(const QString& heading, QStringList lines, int total)
{
    if (total > MaxListedFailures)
        lines << QStringLiteral("ほか %1 件").arg(total - MaxListedFailures);
    lines.prepend(heading);
    return SystemPath::ForDisplay(lines.join(u'\n'));
}

// The failed items of moves under heading (its %1 the count), each as line makes it.
QString FailureLines(const TBatchResult& moves, const QString& heading,
                     const std::function<QString(const TBatchOutcome&)>& line)
{
    QStringList lines;
    int failed = 0;
    for (const TBatchOutcome& outcome : moves.Items) {
        if (outcome.Moved)
            continue;
        if (++failed <= MaxListedFailures)
            lines << line(outcome);
    }
    if (failed == 0)
        return {};
    return ListedLines(heading.arg(failed), lines, failed);
}

} // namespace

QString SampleWithFurtherItems(const QString& sample, int further)
{
    return further > 0 ? sample + QStringLiteral(" ほか %1 件").arg(further) : sample;
}

QString GetBatchConfirmText(const TBatchPlan& plan)
{
    return QStringLiteral("%1 件の名前を変更します。\r\nパターン： %2")
        .arg(QString::number(plan.Items.size()), plan.PatternName);
}

QString BatchNumberedMark()
{
    return QStringLiteral("※");
}

QString BatchNumberedNote()
{
    return QStringLiteral("※ すでに同じ名前がある場合、変更後の名前に括弧付きの数値を付加します。");
}

QString GetBatchFailureText(const TBatchResult& result)
{
    return FailureLines(result, QStringLiteral("%1 件の名前を変更できませんでした。"),
                        [](const TBatchOutcome& outcome) {
                            return QStringLiteral("「%1」： %2").arg(PathPieces::Name(outcome.Source), outcome.Reason);
                        });
}

QString GetBatchEndText(const TBatchPlan& plan, const TBatchResult& result)
{
    QStringList parts;
    if (result.Cancelled) {
        const auto moved = std::count_if(result.Items.cbegin(), result.Items.cend(),
                                         [](const TBatchOutcome& outcome) { return outcome.Moved; });
        const auto untouched = plan.Items.size() - result.Items.size();
        parts << QStringLiteral("%1 件の名前を変更しました。残りの %2 件は変更していません。")
                     .arg(QString::number(moved), QString::number(untouched));
    }
    // What moved stands; the next start finds it in the journal, as after a crash.
    if (!result.JournalFailure.isEmpty())
        parts << QStringLiteral("名前の変更の履歴を書き込めないため、中止しました。\n%1").arg(result.JournalFailure);
    const QString failures = GetBatchFailureText(result);
    if (!failures.isEmpty())
        parts << failures;
    return parts.join(QStringLiteral("\n\n"));
}

QString GetUndoStepText(int items)
{
    return QStringLiteral("%1 件の名前変更").arg(items);
}

QString GetStepReportText(const TStepOutcome& outcome)
{
    QStringList parts;
    // The item is named where it stands, and with it the name it was to get: the old one on an
    // undo, the drop's on a redo.
    const QString failures = FailureLines(
        outcome.Moves, QStringLiteral("%1 件の名前を変更できませんでした。"), [](const TBatchOutcome& item) {
            return QStringLiteral("「%1」 → 「%2」： %3")
                .arg(PathPieces::Name(item.Source), PathPieces::Name(item.Target), item.Reason);
        });
    if (!failures.isEmpty())
        parts << failures;
    // The items not begun keep where they stand; the next start finds the rest in the journal.
    if (!outcome.Moves.JournalFailure.isEmpty())
        parts << QStringLiteral("名前の変更の履歴を書き込めないため、中止しました。\n%1")
                     .arg(outcome.Moves.JournalFailure);
    const std::vector<TBatchOutcome>& numbered = outcome.Numbered;
    if (!numbered.empty()) {
        const int count = static_cast<int>(numbered.size());
        QStringList lines;
        for (int index = 0; index < count && index < MaxListedFailures; ++index) {
            const TBatchOutcome& item = numbered[static_cast<size_t>(index)];
            lines << QStringLiteral("「%1」： %2").arg(PathPieces::Name(item.Source), PathPieces::Name(item.Target));
        }
        parts << ListedLines(
            QStringLiteral("%1 件はすでに同じ名前があるため、括弧付きの数値を付加しました。").arg(count), lines, count);
    }
    return parts.join(QStringLiteral("\n\n"));
}
