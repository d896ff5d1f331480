/*
 * Words the locked-database message and recognizes SQLite's lock codes.
 */
#include "db/DatabaseLock.h"

namespace db {

QString DatabaseLockedReason()
{
    return QStringLiteral("o banco de dados está bloqueado por outro programa ou usuário que "
                          "grava nele. Tente de novo em instantes.");
}

bool IsSqliteLockCode(int code)
{
    // The low byte is the primary code: 261 & 0xff gives 5.
    const int primary = code & 0xff;
    return primary == 5 || primary == 6;
}

} // namespace db
