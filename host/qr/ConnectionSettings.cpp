/*
 * Copies what a connection needs out of a QSqlDatabase into plain values, so that another thread
 * can open its own connection from them. of() takes the copy, dialect() names the SQL variant from
 * the driver or from the server type noted at that moment, and open() registers a new connection
 * under the given name and returns it open or throws.
 */
#include "qr/ConnectionSettings.h"

#include "qr/ReportError.h"

#include "db/ConnectTimeout.h"
#include "db/ConnectionFailure.h"
#include "db/SessionSlot.h"
#include "db/SqliteReadOnly.h"

#include <QSqlDriver>

namespace qr {

ConnectionSettings ConnectionSettings::of(const QSqlDatabase& database)
{
    ConnectionSettings settings;
    settings.driverName_ = database.driverName();
    settings.databaseName_ = database.databaseName();
    settings.hostName_ = database.hostName();
    settings.port_ = database.port();
    settings.userName_ = database.userName();
    settings.password_ = database.password();
    settings.connectOptions_ = database.connectOptions();
    settings.sessionName_ = database.connectionName();
    settings.freeConnectionWaitSeconds_ = db::SessionSlot::FreeConnectionWaitOf(database);
    // Qt's ODBC driver learns the server's system when it connects.
    if (database.isOpen() && database.driver())
        settings.server_ = database.driver()->dbmsType();
    return settings;
}

QString ConnectionSettings::dialect() const
{
    if (driverName_ == QLatin1String("QSQLITE"))
        return QStringLiteral("sqlite");
    if (driverName_ == QLatin1String("QIBASE"))
        return QStringLiteral("firebird");
    // Any driver but the two above is told apart by its server. server_ stays UnknownDbms, and the
    // answer "default", when the settings were taken from a connection that was not open.
    switch (server_) {
    case QSqlDriver::PostgreSQL:
        return QStringLiteral("postgresql");
    case QSqlDriver::MSSqlServer:
        return QStringLiteral("mssql");
    case QSqlDriver::Oracle:
        return QStringLiteral("oracle");
    default:
        return QStringLiteral("default");
    }
}

QSqlDatabase ConnectionSettings::open(const QString& connectionName, db::OpenCanceller* canceller,
                                      bool* noFreeConnection) const
{
    // addDatabase replaces a connection already registered under the same name, so connections in
    // use at the same time need different names. The new one belongs to the calling thread.
    QSqlDatabase database = QSqlDatabase::addDatabase(driverName_, connectionName);
    database.setDatabaseName(databaseName_);
    database.setHostName(hostName_);
    database.setPort(port_);
    database.setUserName(userName_);
    database.setPassword(password_);
    // A report only reads; read-only also keeps SQLite from making an empty file where the
    // database was expected.
    const bool sqlite = driverName_ == QLatin1String("QSQLITE");
    database.setConnectOptions(sqlite ? db::ReadOnlySqliteOptions(connectOptions_)
                                      : connectOptions_);
    // Not valid means that Qt could not load the driver; checked before opening, so that the
    // message can name it.
    if (!database.isValid())
        throw ReportError(QStringLiteral("O driver de banco de dados \"%1\" não está disponível.")
                              .arg(driverName_));
    // The host's connection carries its connect timeout in its options, and so this one.
    if (const QString failure = db::OpenWithinConnectTimeout(database, canceller);
        !failure.isEmpty()) {
        // Written only when the open itself fails: after a success or a missing driver the flag
        // keeps the caller's value.
        if (noFreeConnection)
            *noFreeConnection = db::NoFreeConnection(database.lastError());
        throw ReportError(failure);
    }
    return database;
}

} // namespace qr
