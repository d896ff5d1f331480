/*
 * Opens or attaches a Firebird connection by handing the work to the inherited link.
 */
#include "gul/TIBDatabase.h"

namespace gul {

TIBDatabase::TIBDatabase(QObject* owner)
    : SqlConnectionComponent(owner, QStringLiteral("TIBDatabase"))
{
}

void TIBDatabase::Open(const DatabaseSettings& settings, const QString& password)
{
    // The caller's settings stay untouched; only this copy changes dialect.
    DatabaseSettings interBase = settings;
    interBase.dialect = SqlDialect::InterBase;
    link().Open(interBase, password);
}

void TIBDatabase::Attach(const QString& connectionName)
{
    link().Attach(connectionName);
}

} // namespace gul
