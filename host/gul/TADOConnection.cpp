/*
 * Opens or borrows a Qt connection through link_ and then records its dialect, in that order
 * because DialectOfServer can ask only an open database.
 */
#include "gul/TADOConnection.h"

#include "rtl/Exception.h"

namespace gul {

TADOConnection::TADOConnection(QObject* owner)
    : QObject(owner),
      link_(QStringLiteral("gul.TADOConnection.%1").arg(reinterpret_cast<quintptr>(this), 0, 16))
{
}

void TADOConnection::Open(const DatabaseSettings& settings, const QString& password)
{
    // Refused before Close, so a wrong dialect leaves the present connection as it was.
    if (settings.dialect == SqlDialect::InterBase)
        throw rtl::Exception(QStringLiteral("Um banco InterBase conecta-se por TIBDatabase."));
    Close();
    link_.Open(settings, password);
    dialect_ = DialectOfServer(link_.Database(), settings.dialect);
}

void TADOConnection::Attach(const QString& connectionName, SqlDialect dialect)
{
    link_.Attach(connectionName);
    dialect_ = DialectOfServer(link_.Database(), dialect);
}

void TADOConnection::Close()
{
    link_.Release();
}

} // namespace gul
