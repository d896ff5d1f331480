/*
 * Tests the variant first, then the value it holds, by type.
 */
#include "db/BoundNull.h"

#include <QByteArray>
#include <QDateTime>

namespace db {

bool BindsAsNull(const QVariant& value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        // In Qt 6 a variant holding QString() is not itself null; an empty but non-null text
        // yields false.
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    case QMetaType::QDate:
        return value.toDate().isNull();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    default:
        return false;
    }
}

} // namespace db
