// tarvolin-cli preview: the name each path would receive from one pattern, one a line.
#include "CliCommon.h"
#include "Commands.h"
#include "ItemPaths.h"
#include "NameSteps.h"
#include "StoreErrors.h"
#include "UnitData.h"

int RunPreview(const QStringList& arguments)
{
    Cli::TOptions options;
    QString error = Cli::ParseOptions(arguments, {}, options);
    if (error.isEmpty() && options.Positional.size() < 3)
        error = QStringLiteral("preview takes a project file, a pattern and at least one path");
    if (const std::optional<int> exitCode = Cli::AnswerOptions(options, error))
        return *exitCode;

    TDataBase store;
    const int rId = Cli::OpenProjectPattern(store, options);
    if (rId < 0)
        return 2;
    for (const QString& path : options.Positional) {
        store.SourceFileName = Cli::ItemPath(path);
        try {
            Cli::Write(stdout, Cli::Record({store.GetPatternSample(rId)}));
        } catch (const TNameStepError& failure) {
            Cli::PrintError(QStringLiteral("pattern %1: %2").arg(store.ReadPatternName(rId), failure.Message));
            return 2;
        } catch (const StoreError& failure) {
            Cli::PrintError(path + QStringLiteral(": ") + failure.Message);
            return 2;
        }
    }
    return 0;
}
