#include "BatchTexts.h"

#include "PathPieces.h"
#include "SystemPath.h"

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
    QStringList lines;
    int failed = 0;
    for (const TBatchOutcome& outcome : result.Items) {
        if (outcome.Moved)
            continue;
        if (++failed <= MaxListedFailures)
            lines << QStringLiteral("「%1」： %2").arg(PathPieces::Name(outcome.Source), outcome.Reason);
    }
    if (failed == 0)
        return {};
    return ListedLines(QStringLiteral("%1 件の名前を変更できませんでした。").arg(failed), lines, failed);
}

QString GetUndoStepText(int items)
{
    return QStringLiteral("%1 件の名前変更").arg(items);
}

QString GetStepReportText(const TBatchResult& moves, const std::vector<TBatchOutcome>& numbered)
{
    QStringList parts;
    const QString failures = GetBatchFailureText(moves);
    if (!failures.isEmpty())
        parts << failures;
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
