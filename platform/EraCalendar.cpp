#include "EraCalendar.h"

#include <memory>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

const QDate FirstMeijiDay(1868, 9, 8);

std::unique_ptr<icu::SimpleDateFormat> MakeFormat(const char* pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern, -1, US_INV),
                                                          icu::Locale("ja_JP@calendar=japanese"), status);
    if (U_FAILURE(status))
        return nullptr;
    format->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    return format;
}

// Formats the date with a Japanese-calendar formatter. The date is taken at noon UTC and
// formatted in UTC, so the machine's time zone cannot move it across an era boundary.
QString FormatJapanese(const QDate& date, icu::SimpleDateFormat* format)
{
    if (!format || !date.isValid() || date < FirstMeijiDay)
        return {};
    const QDateTime noon(date, QTime(12, 0), Qt::UTC);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    format->format(static_cast<UDate>(noon.toMSecsSinceEpoch()), text, status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

namespace EraCalendar {

QString EraName(const QDate& date)
{
    // Built once: loading the calendar data is far slower than formatting.
    static const auto format = MakeFormat("GGGG");
    return FormatJapanese(date, format.get());
}

QString EraYear(const QDate& date)
{
    static const auto format = MakeFormat("yy");
    QString year = FormatJapanese(date, format.get());
    if (year.startsWith(u'0'))
        year.remove(0, 1);
    return year;
}

} // namespace EraCalendar
