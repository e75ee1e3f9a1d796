#include "DateTimeChoice.h"

#include "ValueText.h"

#include <QComboBox>

namespace DateTimeChoice {

void AddItems(QComboBox* box)
{
    box->addItems({QStringLiteral("実行時日時"), QStringLiteral("指定日時"), ValueText::TakenDateValue,
                   ValueText::ModifiedDateValue});
}

TItem ItemOf(const QString& data)
{
    if (data.isEmpty())
        return RunTimeItem;
    if (data == ValueText::TakenDateValue)
        return TakenItem;
    if (data == ValueText::ModifiedDateValue)
        return ModifiedItem;
    return SpecifiedItem;
}

QString DataOf(TItem item)
{
    switch (item) {
    case TakenItem:
        return ValueText::TakenDateValue;
    case ModifiedItem:
        return ValueText::ModifiedDateValue;
    default:
        return QString();
    }
}

} // namespace DateTimeChoice
