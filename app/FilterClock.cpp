/*
 * Gives the current date unless an environment variable fixes another; the variable is read on
 * each call, and an empty one counts as unset.
 */
#include "FilterClock.h"

#include "rtl/Exception.h"

#include <QtGlobal>

QDate FilterToday()
{
    const QString fixed = qEnvironmentVariable("KSV_TEST_TODAY");
    if (fixed.isEmpty())
        return QDate::currentDate();
    const QDate day = QDate::fromString(fixed, Qt::ISODate);
    if (!day.isValid())
        throw rtl::Exception(
            QStringLiteral("KSV_TEST_TODAY=\"%1\" não é uma data (aaaa-mm-dd).").arg(fixed));
    return day;
}
