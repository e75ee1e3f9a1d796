// tarvolin-cli list: the patterns with their parts, then the variables, one record a line.
#include "CliCommon.h"
#include "Commands.h"
#include "SqlExec.h"
#include "UnitData.h"

#include <QSqlQuery>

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
        Cli::Write(stdout, Cli::Record({QStringLiteral("P"), rId, renames.FieldValue(row, QStringLiteral("Name"))}));
        parts.bindValue(QStringLiteral(":rId"), rId);
        ExecOrThrow(parts);
        while (parts.next()) {
            Cli::Write(
                stdout,
                Cli::Record({QStringLiteral("p"), parts.value(0), parts.value(1), parts.value(2), parts.value(3)}));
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
