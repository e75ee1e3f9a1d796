#include "VariableCommands.h"

#include "ErrorReport.h"
#include "SqlExec.h"
#include "TypeCodes.h"
#include "UnitData.h"
#include "UnitVariableEdit.h"

#include <QLineEdit>
#include <memory>

namespace {

const QString InsertVariable
    = QStringLiteral("INSERT INTO VariablesTable(Name, Type, Data) VALUES (:Name, :Type, :Data)");
const QString SelectVariable = QStringLiteral("SELECT Name, Type, Data FROM VariablesTable WHERE vId = :vId ");
const QString UpdateVariable = QStringLiteral("UPDATE VariablesTable SET Name = :Name, Data = :Data WHERE vId = :vId");

// Puts the stored value into the setter of its type; throws ConversionError for a value
// that is not of its type.
void PrepareValue(TFormVariableEdit& form, int type, const QString& data)
{
    switch (type) {
    case TypeCodes::Text:
        form.SetStringEdit(data);
        break;
    case TypeCodes::DateTime:
        form.SetDateTimeEdit(data);
        break;
    case TypeCodes::Number:
        form.SetIntegerEdit(data);
        break;
    case TypeCodes::Counter:
        form.SetCounterEdit(data);
        break;
    default:
        break;
    }
}

} // namespace

void VariableNew(QWidget* AOwner)
{
    const auto form = std::make_unique<TFormVariableEdit>(AOwner);
    if (form->ShowNew() != TModalResult::OK)
        return;
    QSqlQuery insert(DataBase->Connection());
    insert.prepare(InsertVariable);
    insert.bindValue(QStringLiteral(":Name"), form->EditName->text());
    insert.bindValue(QStringLiteral(":Type"), form->GetTypeCode());
    insert.bindValue(QStringLiteral(":Data"), form->ResultData());
    ExecOrThrow(insert);
    DataBase->Modified = true;
}

void VariableEdit(QWidget* AOwner, int vId)
{
    QString name;
    int type = TypeCodes::None;
    QString data;
    {
        QSqlQuery select(DataBase->Connection());
        select.prepare(SelectVariable);
        select.bindValue(QStringLiteral(":vId"), vId);
        ExecOrThrow(select);
        if (!select.next())
            return;
        name = select.value(0).toString();
        type = select.value(1).toInt();
        data = select.value(2).toString();
    }

    const auto form = std::make_unique<TFormVariableEdit>(AOwner);
    form->EditName->setText(name);
    if (!RunReportingErrors([&] { PrepareValue(*form, type, data); }))
        return;
    if (form->ShowEdit() != TModalResult::OK)
        return;
    QSqlQuery update(DataBase->Connection());
    update.prepare(UpdateVariable);
    update.bindValue(QStringLiteral(":vId"), vId);
    update.bindValue(QStringLiteral(":Name"), form->EditName->text());
    update.bindValue(QStringLiteral(":Data"), form->ResultData());
    ExecOrThrow(update);
    DataBase->Modified = true;
}
