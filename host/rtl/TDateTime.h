#pragma once

#include <QDate>
#include <QDateTime>
#include <QMetaType>

#include <compare>

namespace rtl {

// A date and time as the number of days since 1899-12-30, the fraction being the time of day.
// Negative values count back from that day; as in the platform it replaces, the fraction of a
// negative value is still read forward from midnight (-1.25 is 1899-12-29 06:00).
class TDateTime {
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : value_(days) {}

    static TDateTime fromDate(const QDate& date);
    // Reads the date and the time of day as the value states them, whatever zone it is in.
    static TDateTime fromDateTime(const QDateTime& dateTime);
    // The invalid date (and date-time) for a value no date can stand for: not a number, or more
    // days from 1899-12-30 than a date can be moved by.
    QDate toDate() const;
    // The wall-clock date and time in UTC terms: a local time would not exist on the days a
    // daylight-saving change skips midnight (as Brazil's did), and the date would be lost.
    QDateTime toDateTime() const;

    constexpr double value() const { return value_; }
    constexpr explicit operator double() const { return value_; }

    friend constexpr auto operator<=>(const TDateTime&, const TDateTime&) = default;

    static QDate epoch() { return QDate(1899, 12, 30); }

private:
    double value_ = 0.0;
};

} // namespace rtl

Q_DECLARE_METATYPE(rtl::TDateTime)
