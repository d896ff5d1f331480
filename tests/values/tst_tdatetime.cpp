/*
 * Checks the conversion between TDateTime, a count of days as a double, and Qt's date types in
 * both directions. The whole part is the date and the fraction the time of day, so the tables pair
 * day counts with calendar values: whole days first, then fractions. The last two tests look at
 * rounding to the millisecond, across a day and at its very end. initTestCase() sets the time zone
 * that the rows about daylight saving depend on.
 */
#include "rtl/TDateTime.h"

#include <QTest>

#include <cmath>
#include <ctime>

using rtl::TDateTime;

namespace {

// Half a millisecond as a fraction of a day, about 5.8e-9; a smaller error still rounds to the
// same millisecond.
constexpr double kHalfMillisecond = 0.5 / (24.0 * 60 * 60 * 1000);

} // namespace

// Runs in São Paulo's time zone, whose daylight-saving changes (until 2019) skipped local
// midnight: a date that became a local time would be lost on those days.
class tst_TDateTime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void calendarDateRoundTrips_data();
    void calendarDateRoundTrips();
    void dateAndTimeRoundTrip_data();
    void dateAndTimeRoundTrip();
    void qDateTimeRoundTripsToTheMillisecond_data();
    void qDateTimeRoundTripsToTheMillisecond();
    void lastMomentOfADayDoesNotRollBack();
};

void tst_TDateTime::initTestCase()
{
    // The zone is set before the first local time is made, and tzset() makes the C library take it
    // up. If the check below fails, Qt Test skips the other tests, which would prove nothing
    // without the skipped midnight.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    QVERIFY2(!QDateTime(QDate(2018, 11, 4), QTime(0, 0)).isValid(),
             "the zone data lacks the midnight São Paulo skipped on 2018-11-04");
}

void tst_TDateTime::calendarDateRoundTrips_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QDate>("date");

    QTest::newRow("the epoch") << 0.0 << QDate(1899, 12, 30);
    // Day 1 is 1899-12-31, day 32 is January 31 and day 60 is February 28, as 1900 was no leap
    // year; so 61 is March 1.
    QTest::newRow("1900-03-01") << 61.0 << QDate(1900, 3, 1);
    QTest::newRow("2026-02-28") << 46081.0 << QDate(2026, 2, 28);
    QTest::newRow("the day before the epoch") << -1.0 << QDate(1899, 12, 29);
    QTest::newRow("far past") << -693593.0 << QDate(1, 1, 1);
    QTest::newRow("far future") << 2958465.0 << QDate(9999, 12, 31);
    QTest::newRow("a midnight DST skipped") << 43408.0 << QDate(2018, 11, 4);
}

void tst_TDateTime::calendarDateRoundTrips()
{
    QFETCH(double, days);
    QFETCH(QDate, date);

    QCOMPARE(TDateTime::fromDate(date).value(), days);
    QCOMPARE(TDateTime(days).toDate(), date);
    // A whole number of days must give a valid midnight even on the date whose local midnight was
    // skipped.
    const QDateTime dateTime = TDateTime(days).toDateTime();
    QVERIFY(dateTime.isValid());
    QCOMPARE(dateTime.date(), date);
    QCOMPARE(dateTime.time(), QTime(0, 0));
    QCOMPARE(TDateTime::fromDateTime(dateTime).value(), days);
}

void tst_TDateTime::dateAndTimeRoundTrip_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");

    QTest::newRow("noon") << 46081.5 << QDate(2026, 2, 28) << QTime(12, 0);
    // The literal lies slightly below 18.25 / 24, so cutting off instead of rounding would give
    // 18:14:59.999.
    QTest::newRow("quarter past six in the evening")
        << 46081.76041666666 << QDate(2026, 2, 28) << QTime(18, 15);
    // Before the epoch the whole part counts back while the fraction still reads forward.
    QTest::newRow("negative: 06:00 the day before the epoch")
        << -1.25 << QDate(1899, 12, 29) << QTime(6, 0);
    // -693593 is 0001-01-01 and .75 is 18:00 on that day. Simply adding the negative number to the
    // epoch would give 06:00 on the day before.
    QTest::newRow("negative: far past at 18:00") << -693593.75 << QDate(1, 1, 1) << QTime(18, 0);
    QTest::newRow("inside the hour DST skipped")
        << 43408.0 + 0.5 / 24 << QDate(2018, 11, 4) << QTime(0, 30);
}

void tst_TDateTime::dateAndTimeRoundTrip()
{
    QFETCH(double, days);
    QFETCH(QDate, date);
    QFETCH(QTime, time);

    const QDateTime dateTime = TDateTime(days).toDateTime();
    QCOMPARE(dateTime.date(), date);
    QCOMPARE(dateTime.time(), time);
    // Built in UTC because 00:30 on 2018-11-04 did not exist in the local zone.
    const double back = TDateTime::fromDateTime(QDateTime(date, time, Qt::UTC)).value();
    QVERIFY2(std::fabs(back - days) < kHalfMillisecond, qPrintable(QString::number(back, 'f', 12)));
}

void tst_TDateTime::qDateTimeRoundTripsToTheMillisecond_data()
{
    QTest::addColumn<QDate>("date");

    QTest::newRow("today-ish") << QDate(2026, 2, 28);
    QTest::newRow("before the epoch") << QDate(1850, 6, 15);
    QTest::newRow("far future") << QDate(9999, 12, 31);
}

void tst_TDateTime::qDateTimeRoundTripsToTheMillisecond()
{
    QFETCH(QDate, date);

    // A prime step visits every part of the day's range of milliseconds.
    constexpr int kStep = 7919;
    // Makes 10911 round trips per date. On 9999-12-31 neighbouring doubles are about 0.04 ms
    // apart, still fine enough to tell milliseconds from each other.
    for (int ms = 0; ms < 24 * 60 * 60 * 1000; ms += kStep) {
        const QTime time = QTime::fromMSecsSinceStartOfDay(ms);
        // The input is in local time, so the check compares date and time fields and not instants.
        const QDateTime back = TDateTime::fromDateTime(QDateTime(date, time)).toDateTime();
        if (back.date() != date || back.time() != time)
            QFAIL(qPrintable(QStringLiteral("%1 %2 came back as %3")
                                 .arg(date.toString(Qt::ISODate), time.toString("HH:mm:ss.zzz"),
                                      back.toString(Qt::ISODateWithMs))));
    }
}

void tst_TDateTime::lastMomentOfADayDoesNotRollBack()
{
    // So close to midnight that rounding to the millisecond reaches the next day.
    const QDateTime dateTime = TDateTime(46081.0 + 0.99999999999).toDateTime();
    // The value is about 0.001 ms short of midnight. Rounding must carry into the date: a time of
    // 00:00 still on February 28 would be almost a full day too early.
    QCOMPARE(dateTime.date(), QDate(2026, 3, 1));
    QCOMPARE(dateTime.time(), QTime(0, 0));

    // The opposite case: a true last millisecond must not be rounded up into the next day.
    const QDateTime lastMillisecond(QDate(2026, 2, 28), QTime(23, 59, 59, 999));
    QCOMPARE(TDateTime::fromDateTime(lastMillisecond).toDateTime().time(), QTime(23, 59, 59, 999));
}

QTEST_APPLESS_MAIN(tst_TDateTime)
#include "tst_tdatetime.moc"
