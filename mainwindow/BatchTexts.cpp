#include "BatchTexts.h"

#include "PathPieces.h"
#include "SystemPath.h"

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
        // A box with thousands of lines would reach below the screen; the count tells the rest.
        if (++failed <= MaxListedFailures)
            lines << QStringLiteral("「%1」： %2").arg(PathPieces::Name(outcome.Source), outcome.Reason);
    }
    if (failed == 0)
        return {};
    if (failed > MaxListedFailures)
        lines << QStringLiteral("ほか %1 件").arg(failed - MaxListedFailures);
    lines.prepend(QStringLiteral("%1 件の名前を変更できませんでした。").arg(failed));
    return SystemPath::ForDisplay(lines.join(u'\n'));
}
