#include "EraCalendar.h"

#include <windows.h>

namespace {

const QDate FirstMeijiDay(1868, 9, 8);

// Formats the date with the Japanese locale's alternative calendar, the imperial eras. The
// date is given as a calendar day, so no time zone can move it across an era boundary.
QString FormatJapanese(const QDate& date, const wchar_t* picture)
{
    if (!date.isValid() || date < FirstMeijiDay)
        return {};
    SYSTEMTIME day {};
    day.wYear = WORD(date.year());
    day.wMonth = WORD(date.month());
    day.wDay = WORD(date.day());
    day.wDayOfWeek = WORD(date.dayOfWeek() % 7);
    wchar_t text[32] = {};
    const int length = GetDateFormatEx(L"ja-JP", DATE_USE_ALT_CALENDAR, &day, picture, text, 32, nullptr);
    // The length counts the terminating null.
    return length > 1 ? QString::fromWCharArray(text, length - 1) : QString();
}

} // namespace

namespace EraCalendar {

QString EraName(const QDate& date)
{
    return FormatJapanese(date, L"gg");
}

QString EraYear(const QDate& date)
{
    QString year = FormatJapanese(date, L"yy");
    if (year.startsWith(u'0'))
        year.remove(0, 1);
    return year;
}

} // namespace EraCalendar
