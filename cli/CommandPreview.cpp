// tarvolin-cli preview: the name each path would receive from one pattern, one a line: the
// names `rename --dry-run` gives the same PATHs, as one batch, in the same order.
#include "BatchRename.h"
#include "CliCommon.h"
#include "Commands.h"
#include "ItemOrder.h"
#include "ItemPaths.h"
#include "NameSteps.h"
#include "PathList.h"
#include "PathPieces.h"
#include "SafeRename.h"
#include "StoreErrors.h"
#include "UnitData.h"

int RunPreview(const QStringList& arguments)
{
    Cli::TOptions options;
    QString error = Cli::ParseOptions(arguments, {Cli::OrderOption, Cli::NullFlag}, options, {Cli::PathsFromOption});
    if (error.isEmpty())
        error = Cli::PathOptionsError(options, QStringLiteral("preview"));
    if (const std::optional<int> exitCode = Cli::AnswerOptions(options, error))
        return *exitCode;

    TDataBase store;
    const int rId = Cli::OpenProjectPattern(store, options);
    if (rId < 0)
        return 2;
    bool allTaken = true;
    const std::optional<QStringList> given = Cli::GivenPaths(options, allTaken);
    if (!given)
        return 2;
    QStringList sources;
    sources.reserve(given->size());
    for (const QString& path : *given)
        sources << Cli::ItemPath(path);

    // Each counter one step further for each PATH, a name taken on disk or planned for an
    // earlier PATH numbered, and every name refused that rename would refuse.
    TBatchPlan plan;
    try {
        plan = PlanBatch(rId, InItemOrder(sources, options.Order), options.At.value_or(QDateTime()));
    } catch (const TNameStepError& failure) {
        Cli::PrintError(QStringLiteral("pattern %1: %2").arg(store.ReadPatternName(rId), failure.Message));
        return 2;
    } catch (const StoreError& failure) {
        Cli::PrintError(failure.Message);
        return 2;
    }
    // A refused entry of the list is said, as rename says it, and planned for no name.
    int exitCode = allTaken ? 0 : 2;
    for (const TBatchItem& item : plan.Items) {
        if (const QString refusal = SafeRename::NameLengthRefusal(item.Target); !refusal.isEmpty()) {
            Cli::PrintError(item.Source + QStringLiteral(": ") + refusal);
            exitCode = 2;
            continue;
        }
        Cli::Write(stdout, Cli::Record({PathPieces::Name(item.Target)}));
    }
    return Cli::FinishOutput(exitCode);
}
