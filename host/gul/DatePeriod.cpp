/*
 * Works out first-to-last pairs of dates, both ends included, by calendar arithmetic on the day
 * passed in. The clock is not read here, so the caller decides which day counts as today.
 */
#include "gul/DatePeriod.h"

namespace gul {

namespace {

constexpr int kDaysInWeek = 7;

DatePeriod monthOf(const QDate& day)
{
    const QDate first(day.year(), day.month(), 1);
    return {first, first.addDays(first.daysInMonth() - 1)};
}

DatePeriod yearOf(int year)
{
    return {QDate(year, 1, 1), QDate(year, 12, 31)};
}

} // namespace

QList<DatePreset> AllDatePresets()
{
    return {DatePreset::Today,     DatePreset::ThisWeek, DatePreset::ThisMonth,
            DatePreset::LastMonth, DatePreset::ThisYear, DatePreset::LastYear};
}

QString DatePresetCaption(DatePreset preset)
{
    switch (preset) {
    case DatePreset::Today:
        return QStringLiteral("&Hoje");
    case DatePreset::ThisWeek:
        return QStringLiteral("Esta &semana");
    case DatePreset::ThisMonth:
        return QStringLiteral("Este &mês");
    case DatePreset::LastMonth:
        return QStringLiteral("Mês &passado");
    case DatePreset::ThisYear:
        return QStringLiteral("Este &ano");
    case DatePreset::LastYear:
        return QStringLiteral("A&no passado");
    }
    return {};
}

DatePeriod PeriodOf(DatePreset preset, const QDate& today)
{
    switch (preset) {
    case DatePreset::Today:
        return {today, today};
    case DatePreset::ThisWeek: {
        // Qt numbers the days Monday 1 to Sunday 7; the week starts on Sunday.
        const QDate sunday = today.addDays(-(today.dayOfWeek() % kDaysInWeek));
        // A Wednesday is day 3 and goes back 3 days; a Sunday gives 7 % 7 = 0, so it begins its
        // own week instead of closing the one before.
        return {sunday, sunday.addDays(kDaysInWeek - 1)};
    }
    case DatePreset::ThisMonth:
        return monthOf(today);
    case DatePreset::LastMonth:
        // Stepping back from the 1st avoids a day the shorter month lacks, such as the 31st; from
        // January it lands in December of the year before.
        return monthOf(QDate(today.year(), today.month(), 1).addMonths(-1));
    case DatePreset::ThisYear:
        return yearOf(today.year());
    case DatePreset::LastYear:
        return yearOf(today.year() - 1);
    }
    return {today, today};
}

} // namespace gul
