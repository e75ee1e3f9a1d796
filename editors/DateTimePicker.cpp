#include "DateTimePicker.h"

QDateTimeEdit* NewDateTimePicker(QWidget* parent)
{
    auto* picker = new QDateTimeEdit(parent);
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd H:mm:ss"));
    picker->setCalendarPopup(true);
    picker->setDateTimeRange(QDateTime(QDate(1, 1, 1), QTime(0, 0)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    return picker;
}
