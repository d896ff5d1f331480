/*
 * Writes whole numbers with Brazilian digit grouping and joins a count to its singular or plural
 * word.
 */
#include "qr/CountText.h"

#include <QLocale>

namespace qr {

QString GroupedNumber(qint64 number)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return brazil.toString(number);
}

QString CountText(qint64 count, const QString& one, const QString& many)
{
    return QStringLiteral("%1 %2").arg(GroupedNumber(count), count == 1 ? one : many);
}

} // namespace qr
