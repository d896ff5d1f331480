/*
 * Strips a leading code and its separator; an empty code strips nothing, even from " - x".
 */
#include "qr/GroupName.h"

namespace qr {

QString GroupNameOf(const QString& shown, const QString& code)
{
    const QString prefix = code + QStringLiteral(" - ");
    if (!code.isEmpty() && shown.startsWith(prefix))
        return shown.mid(prefix.size());
    return shown;
}

} // namespace qr
