/*
 * Forwards opening, attaching and closing to one SqlConnectionLink, whose name holds this object's
 * address in hexadecimal so that two live objects get different names.
 */
#include "gul/TIBDatabase.h"

namespace gul {

TIBDatabase::TIBDatabase(QObject* owner)
    : QObject(owner),
      link_(QStringLiteral("gul.TIBDatabase.%1").arg(reinterpret_cast<quintptr>(this), 0, 16))
{
}

void TIBDatabase::Open(const DatabaseSettings& settings, const QString& password)
{
    // A copy, since the caller's settings are const and their dialect is replaced.
    DatabaseSettings interBase = settings;
    interBase.dialect = SqlDialect::InterBase;
    link_.Open(interBase, password);
}

void TIBDatabase::Attach(const QString& connectionName)
{
    link_.Attach(connectionName);
}

void TIBDatabase::Close()
{
    link_.Release();
}

} // namespace gul
