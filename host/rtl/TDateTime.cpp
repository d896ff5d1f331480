/*
 * Converts between Qt dates and a count of days whose fraction is the time of day. Both directions
 * treat the whole part and the size of the fraction separately.
 */
#include "rtl/TDateTime.h"

#include <cmath>

namespace rtl {

namespace {
constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;
// 2^63: whole days from here on (and not-a-number) fit no day count a date can be moved by.
constexpr double kDayCountLimit = 9223372036854775808.0;
} // namespace

TDateTime TDateTime::fromDate(const QDate& date)
{
    return TDateTime(static_cast<double>(epoch().daysTo(date)));
}

TDateTime TDateTime::fromDateTime(const QDateTime& dateTime)
{
    const double days = static_cast<double>(epoch().daysTo(dateTime.date()));
    const double fraction = static_cast<double>(dateTime.time().msecsSinceStartOfDay()) /
                            static_cast<double>(kMsPerDay);
    // Before the epoch the time is subtracted: 1899-12-29 06:00 is day -1 with fraction 0.25,
    // which gives -1.25.
    return TDateTime(days < 0 ? days - fraction : days + fraction);
}

QDate TDateTime::toDate() const
{
    const double days = std::trunc(value_);
    // Negated so that not-a-number, which fails both comparisons, is rejected too; casting it to
    // qint64 would be undefined.
    if (!(days > -kDayCountLimit && days < kDayCountLimit))
        return {};
    return epoch().addDays(static_cast<qint64>(days));
}

QDateTime TDateTime::toDateTime() const
{
    QDate date = toDate();
    if (!date.isValid())
        return {};
    const double fraction = std::fabs(value_ - std::trunc(value_));
    auto ms = static_cast<qint64>(std::llround(fraction * static_cast<double>(kMsPerDay)));
    if (ms >= kMsPerDay) { // rounding reached the next midnight
        ms -= kMsPerDay;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

} // namespace rtl
