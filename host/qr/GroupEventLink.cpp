/*
 * Forwards each event to the next receiver before returning, with the same arguments, so an
 * override chooses what it does before and after the receiver by where it calls the base.
 */
#include "qr/GroupEventLink.h"

namespace qr {

void GroupEventLink::groupStarted(qsizetype level, const QString& shown)
{
    next_.groupStarted(level, shown);
}

void GroupEventLink::detail(const QVariantList& values)
{
    next_.detail(values);
}

void GroupEventLink::groupEnded(qsizetype level, const QString& shown, const QList<Amount>& sums)
{
    next_.groupEnded(level, shown, sums);
}

void GroupEventLink::noRows()
{
    next_.noRows();
}

void GroupEventLink::grandTotal(const QList<Amount>& sums)
{
    next_.grandTotal(sums);
}

} // namespace qr
