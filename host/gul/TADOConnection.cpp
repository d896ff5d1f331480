/*
 * Opens a database connection or joins an existing one, then records which SQL dialect the
 * connected server speaks.
 */
#include "gul/TADOConnection.h"

#include "rtl/Exception.h"

namespace gul {

TADOConnection::TADOConnection(QObject* owner)
    : SqlConnectionComponent(owner, QStringLiteral("TADOConnection"))
{
}

void TADOConnection::Open(const DatabaseSettings& settings, const QString& password)
{
    // Refused before Close, so a wrong call leaves the current connection and dialect as they
    // were.
    if (settings.dialect == SqlDialect::InterBase)
        throw rtl::Exception(QStringLiteral("Um banco InterBase conecta-se por TIBDatabase."));
    Close();
    link().Open(settings, password);
    dialect_ = DialectOfServer(link().Database(), settings.dialect);
}

void TADOConnection::Attach(const QString& connectionName, SqlDialect dialect)
{
    link().Attach(connectionName);
    dialect_ = DialectOfServer(link().Database(), dialect);
}

} // namespace gul
