#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace gul {

// The periods a date edit's calendar offers to fill a date range with, each taken from the day
// it is chosen on.
enum class DatePreset { Today, ThisWeek, ThisMonth, LastMonth, ThisYear, LastYear };

struct DatePeriod {
    QDate first;
    QDate last;

    friend bool operator==(const DatePeriod&, const DatePeriod&) = default;
};

// Every preset, in the order the calendar lists them.
QList<DatePreset> AllDatePresets();

// The preset's caption with its mnemonic ("&Hoje", "Esta &semana", ...).
QString DatePresetCaption(DatePreset preset);

// The period of `preset` seen from `today`: today alone; its week, Sunday to Saturday, as the
// calendar shows it; its month; the month before; its year; the year before.
DatePeriod PeriodOf(DatePreset preset, const QDate& today);

} // namespace gul
