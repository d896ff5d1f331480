#include "rtl/TDateTime.h"

#include <cmath>

namespace rtl {

namespace {
constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;
}

TDateTime TDateTime::fromDate(const QDate& date)
{
    return TDateTime(static_cast<double>(epoch().daysTo(date)));
}

TDateTime TDateTime::fromDateTime(const QDateTime& dateTime)
{
    const double days = static_cast<double>(epoch().daysTo(dateTime.date()));
    const double fraction = static_cast<double>(dateTime.time().msecsSinceStartOfDay()) /
                            static_cast<double>(kMsPerDay);
    return TDateTime(days < 0 ? days - fraction : days + fraction);
}

QDate TDateTime::toDate() const
{
    return epoch().addDays(static_cast<qint64>(std::trunc(value_)));
}

QDateTime TDateTime::toDateTime() const
{
    const double fraction = std::fabs(value_ - std::trunc(value_));
    auto ms = static_cast<qint64>(std::llround(fraction * static_cast<double>(kMsPerDay)));
    QDate date = toDate();
    if (ms >= kMsPerDay) { // rounding reached the next midnight
        ms -= kMsPerDay;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

} // namespace rtl
