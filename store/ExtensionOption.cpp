#include "ExtensionOption.h"

#include "SafeRename.h"
#include "SqlExec.h"
#include "StandingQueries.h"

#include <QSqlQuery>

namespace {

const QString DeleteOption = QStringLiteral("DELETE FROM ExtensionsTable WHERE rId = :rId");
const QString InsertOption = QStringLiteral("INSERT INTO ExtensionsTable(rId, Mode, Data) VALUES (:rId, :Mode, :Data)");

// The given text as an extension: a dot before it unless it has one; nothing stays nothing.
QString GivenExtension(const QString& text)
{
    if (text.isEmpty() || text.startsWith(u'.'))
        return text;
    return u'.' + text;
}

} // namespace

namespace ExtensionOptions {

TExtensionOption FromStored(int mode, const QString& text)
{
    TExtensionOption option;
    if (mode >= int(TExtensionOption::TMode::Lower) && mode <= int(TExtensionOption::TMode::Given))
        option.Mode = TExtensionOption::TMode(mode);
    if (option.Mode == TExtensionOption::TMode::Given)
        option.Text = text;
    return option;
}

QString Applied(const TExtensionOption& option, const QString& extension, const QString& sourcePath)
{
    if (option.IsKeep() || extension.isEmpty() || SafeRename::IsExistingFolder(sourcePath))
        return extension;
    switch (option.Mode) {
    case TExtensionOption::TMode::Lower:
        return extension.toLower();
    case TExtensionOption::TMode::Upper:
        return extension.toUpper();
    case TExtensionOption::TMode::Given:
        return GivenExtension(option.Text);
    case TExtensionOption::TMode::Keep:
        break;
    }
    return extension;
}

TExtensionOption Read(const QSqlDatabase& database, int rId)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(StandingQueries::PatternExtension);
    query.bindValue(QStringLiteral(":rId"), rId);
    ExecOrThrow(query);
    if (!query.next())
        return {};
    return FromStored(query.value(0).toInt(), query.value(1).toString());
}

void Write(const QSqlDatabase& database, int rId, const TExtensionOption& option)
{
    QSqlQuery remove(database);
    remove.prepare(DeleteOption);
    remove.bindValue(QStringLiteral(":rId"), rId);
    ExecOrThrow(remove);
    if (option.IsKeep())
        return;
    QSqlQuery insert(database);
    insert.prepare(InsertOption);
    insert.bindValue(QStringLiteral(":rId"), rId);
    insert.bindValue(QStringLiteral(":Mode"), int(option.Mode));
    insert.bindValue(QStringLiteral(":Data"),
                     option.Mode == TExtensionOption::TMode::Given
                         ? QVariant(option.Text.isNull() ? QStringLiteral("") : option.Text)
                         : QVariant(QMetaType::fromType<QString>()));
    ExecOrThrow(insert);
}

} // namespace ExtensionOptions
