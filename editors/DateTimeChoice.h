#pragma once

#include <QString>

class QComboBox;

// What a date-time value stands for, as the part and variable dialogs offer it: the time of
// the rename, a date of its own (the picker's), or a date of the item being renamed.
namespace DateTimeChoice {

enum TItem
{
    RunTimeItem = 0, // "実行時日時": the time at which the rename happens; stored empty
    SpecifiedItem = 1, // "指定日時": the picker's date-time
    TakenItem = 2, // "撮影日時": when the item was taken
    ModifiedItem = 3, // "更新日時": when the item was last modified
};

void AddItems(QComboBox* box);
// The item a stored value chooses: any value other than the three texts is a date of its own.
TItem ItemOf(const QString& data);
// The stored value of every item but SpecifiedItem.
QString DataOf(TItem item);

} // namespace DateTimeChoice
