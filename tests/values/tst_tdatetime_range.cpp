/*
 * Feeds TDateTime day counts far outside the calendar, infinities and NaN, and expects invalid Qt
 * values from both toDate() and toDateTime(). A second test makes sure that the first and last
 * supported days of the tables still convert.
 */
#include "rtl/TDateTime.h"

#include <QTest>

#include <limits>

using rtl::TDateTime;

// Values no date can stand for (a definition's "Date" of 1e300, a computed NaN) give the invalid
// date instead of a day count that does not fit.
class tst_TDateTimeRange : public QObject {
    Q_OBJECT

private slots:
    void valuesBeyondAnyDateGiveTheInvalidDate_data();
    void valuesBeyondAnyDateGiveTheInvalidDate();
    void theEdgesOfTheYearsStillConvert();
};

void tst_TDateTimeRange::valuesBeyondAnyDateGiveTheInvalidDate_data()
{
    QTest::addColumn<double>("days");
    QTest::newRow("1e300") << 1e300;
    QTest::newRow("-1e300") << -1e300;
    // One more than the largest signed 64-bit integer; converting such a double to that type is
    // undefined in C++.
    QTest::newRow("2^63") << 9223372036854775808.0;
    QTest::newRow("-2^63") << -9223372036854775808.0;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity();
    // NaN compares false with every number, so a check for "too small or too large" alone would
    // let it through.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    // This one fits in 64 bits, so a check of the integer range is not enough.
    QTest::newRow("past QDate's last day") << 9.0e18;
}

void tst_TDateTimeRange::valuesBeyondAnyDateGiveTheInvalidDate()
{
    QFETCH(double, days);
    QVERIFY(!TDateTime(days).toDate().isValid());
    QVERIFY(!TDateTime(days).toDateTime().isValid());
}

void tst_TDateTimeRange::theEdgesOfTheYearsStillConvert()
{
    // The half day is noon on the last day, so a limit must not cut off fractions after 2958465.
    QCOMPARE(TDateTime(2958465.5).toDate(), QDate(9999, 12, 31));
    QCOMPARE(TDateTime(2958465.5).toDateTime(),
             QDateTime(QDate(9999, 12, 31), QTime(12, 0), Qt::UTC));
    QCOMPARE(TDateTime(-693593.0).toDate(), QDate(1, 1, 1));
}

QTEST_APPLESS_MAIN(tst_TDateTimeRange)
#include "tst_tdatetime_range.moc"
