// tarvolin-cli list: the patterns with their parts, then the variables, one record a line.
#include "CliCommon.h"
#include "Commands.h"
#include "NameSteps.h"
#include "SqlExec.h"
#include "UnitData.h"

#include <QSqlQuery>

namespace {

constexpr int SourceNameTemplate = 1;

// One record per step of a source-name part: its part's Sort, the step's number and the
// step's fields as the part keeps them. Steps that cannot be read are named on standard error.
void WriteSteps(const QVariant& sort, const QString& data, const QString& patternName)
{
    TNameSteps steps;
    try {
        steps = NameSteps::Read(data);
    } catch (const TNameStepError& failure) {
        Cli::PrintError(QStringLiteral("pattern %1: %2").arg(patternName, failure.Message));
        return;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        QVariantList fields {QStringLiteral("s"), sort, int(i + 1)};
        for (const QString& field : NameSteps::Fields(steps[i]))
            fields << field;
        Cli::Write(stdout, Cli::Record(fields));
    }
}

} // namespace

int RunList(const QStringList& arguments)
{
    Cli::TOptions options;
    QString error = Cli::ParseOptions(arguments, {}, options);
    if (error.isEmpty() && (options.At || options.Positional.size() != 1))
        error = QStringLiteral("list takes one project file and no --at");
    if (const std::optional<int> exitCode = Cli::AnswerOptions(options, error))
        return *exitCode;

    TDataBase store;
    if (!Cli::LoadProject(store, options.Positional.first()))
        return 2;

    QSqlQuery parts(store.Connection());
    parts.setForwardOnly(true);
    parts.prepare(QStringLiteral("SELECT Sort, tId, vId, Data FROM PatternsTable WHERE rId = :rId ORDER BY Sort"));
    const TListQuery& renames = *store.Renames;
    for (int row = 0; row < renames.rowCount(); ++row) {
        const QVariant rId = renames.FieldValue(row, QStringLiteral("rId"));
        const QString name = renames.FieldValue(row, QStringLiteral("Name")).toString();
        Cli::Write(stdout, Cli::Record({QStringLiteral("P"), rId, name}));
        const TExtensionOption extension = store.ReadExtensionOption(rId.toInt());
        if (!extension.IsKeep()) {
            Cli::Write(stdout, Cli::Record({QStringLiteral("E"), rId, int(extension.Mode), extension.Text}));
        }
        parts.bindValue(QStringLiteral(":rId"), rId);
        ExecOrThrow(parts);
        while (parts.next()) {
            Cli::Write(
                stdout,
                Cli::Record({QStringLiteral("p"), parts.value(0), parts.value(1), parts.value(2), parts.value(3)}));
            if (parts.value(1).toInt() == SourceNameTemplate)
                WriteSteps(parts.value(0), parts.value(3).toString(), name);
        }
    }
    const TListQuery& variables = *store.Variables;
    for (int row = 0; row < variables.rowCount(); ++row) {
        QVariantList fields {QStringLiteral("V")};
        for (const char* column : {"vId", "Type", "Name", "Data"})
            fields << variables.FieldValue(row, QString::fromLatin1(column));
        Cli::Write(stdout, Cli::Record(fields));
    }
    return Cli::FinishOutput(0);
}
