#pragma once

#include <QDateTimeEdit>

// The date-and-time picker of the value dialogs. It shows the date and the time to the second,
// as date-time values are written, and reaches every year such a value may hold.
QDateTimeEdit* NewDateTimePicker(QWidget* parent);
