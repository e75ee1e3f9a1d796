#pragma once

#include <QDate>
#include <QString>

// The Japanese imperial-era calendar. Dates before Meiji 1 (1868-09-08) have no era here
// and give empty texts, like the calendar service of the desktop the program came from.
namespace EraCalendar {

// The full era name, e.g. "令和".
QString EraName(const QDate& date);

// The year within the era without a leading zero, e.g. "8" for 2026, "1" in an era's first year.
QString EraYear(const QDate& date);

} // namespace EraCalendar
