#include "db/ConnectTimeout.h"

#include "db/ConnectionFailure.h"
#include "db/ConnectionSockets.h"
#include "db/NewServerSockets.h"
#include "db/OpenCanceller.h"
#include "db/Watchdog.h"

#include <QRegularExpression>
#include <QSqlError>

#include <chrono>

namespace db {

namespace {

const QLatin1String kFirebirdDriver("QIBASE");
const QLatin1String kOdbcDriver("QODBC");
const QLatin1String kFirebirdOption("ISC_DPB_CONNECT_TIMEOUT");
const QLatin1String kOdbcOption("SQL_ATTR_LOGIN_TIMEOUT");
constexpr int kFirebirdDefaultPort = 3050;

QLatin1String optionOfDriver(const QString& driverName)
{
    if (driverName == kFirebirdDriver)
        return kFirebirdOption;
    if (driverName == kOdbcDriver)
        return kOdbcOption;
    return {};
}

// The port of a Firebird connection's server: the connection's own, else the one a database
// name of the form "host/port:path" gives, else Firebird's.
int firebirdPort(const QSqlDatabase& connection)
{
    if (connection.port() > 0)
        return connection.port();
    // "srv/3051:/data/x.fdb" gives 3051. "srv:/data/x.fdb" and "C:\x.fdb" do not match, and a
    // number too large for an int converts to 0, so these fall back to 3050.
    static const QRegularExpression hostAndPort(QStringLiteral("^[^:/\\\\]+/(\\d+):"));
    const QRegularExpressionMatch match = hostAndPort.match(connection.databaseName());
    const int named = match.hasMatch() ? match.captured(1).toInt() : 0;
    return named > 0 ? named : kFirebirdDefaultPort;
}

// What ODBC drivers say when their login timeout ends the wait (libpq through psqlODBC:
// "timeout expired"; SQL Server's: "Login timeout expired").
bool isDriverTimeout(const QSqlError& error)
{
    return error.databaseText().contains(QLatin1String("timeout expired"), Qt::CaseInsensitive);
}

QString driverWords(const QSqlError& error)
{
    const QString words = error.databaseText().trimmed();
    return words.isEmpty() ? error.text() : words;
}

// What a connection that did not open says: the connect timeout where the driver tells it ran
// out (`timedOut` set), else the driver's own words.
QString openFailure(const QSqlDatabase& connection, int seconds, bool& timedOut)
{
    const QSqlError error = connection.lastError();
    timedOut = seconds > 0 && isDriverTimeout(error);
    if (timedOut)
        return ConnectionFailureMessage(connection.databaseName(),
                                        ConnectTimeoutReason(seconds, driverWords(error)));
    return ConnectionFailureMessage(connection.databaseName(), error);
}

// Through ODBC the driver keeps its own login timeout; the sockets the open makes are noted on
// the connection, for a cancel to cut what no ODBC call reaches (a read from a server that
// answers nothing), and a cancel while it opens cuts them at once.
QString openOdbc(QSqlDatabase& connection, int seconds, OpenCanceller* canceller, bool& timedOut)
{
    const NewServerSockets sockets;
    if (canceller && !canceller->watch(sockets, 0))
        return ConnectionFailureMessage(connection.databaseName(),
                                        QStringLiteral("a conexão foi cancelada."));
    const bool opened = connection.open();
    if (canceller)
        canceller->forget();
    if (opened) {
        NoteConnectionSockets(connection, sockets.opened());
        return {};
    }
    return openFailure(connection, seconds, timedOut);
}

} // namespace

QString ConnectTimeoutOption(const QString& driverName, int seconds)
{
    const QLatin1String option = optionOfDriver(driverName);
    // An unlisted driver or a limit of zero or less yields no option; QIBASE with 10 yields
    // "ISC_DPB_CONNECT_TIMEOUT=10".
    if (option.isEmpty() || seconds <= 0)
        return {};
    return QStringLiteral("%1=%2").arg(option).arg(seconds);
}

int ConnectTimeoutOf(const QSqlDatabase& connection)
{
    const QLatin1String option = optionOfDriver(connection.driverName());
    if (option.isEmpty())
        return 0;
    for (const QString& each : connection.connectOptions().split(u';', Qt::SkipEmptyParts)) {
        const QString name = each.section(u'=', 0, 0).trimmed();
        if (name.compare(option, Qt::CaseInsensitive) != 0)
            continue;
        // The first entry with the option's name decides. Text that is not a number converts to 0,
        // which callers take as no limit.
        const int seconds = each.section(u'=', 1).trimmed().toInt();
        return seconds > 0 ? seconds : 0;
    }
    return 0;
}

QString OpenWithinConnectTimeout(QSqlDatabase& connection, OpenCanceller* canceller,
                                 bool* unanswered)
{
    bool ignored = false;
    bool& timedOut = unanswered ? *unanswered : ignored;
    timedOut = false;
    const int seconds = ConnectTimeoutOf(connection);
    if (connection.driverName() == kOdbcDriver)
        return openOdbc(connection, seconds, canceller, timedOut);
    if (seconds <= 0 || connection.driverName() != kFirebirdDriver) {
        if (connection.open())
            return {};
        return openFailure(connection, seconds, timedOut);
    }
    const int port = firebirdPort(connection);
    const NewServerSockets sockets;
    if (canceller && !canceller->watch(sockets, port))
        return ConnectionFailureMessage(connection.databaseName(),
                                        QStringLiteral("a conexão foi cancelada."));
    Watchdog watchdog(std::chrono::seconds(seconds), [&sockets, port] { sockets.shutDown(port); });
    const bool opened = connection.open();
    watchdog.dismiss();
    if (canceller)
        canceller->forget();
    const bool cut = watchdog.expired();
    if (opened && !cut)
        return {};
    // A connection whose socket was cut as it opened would fail at its first use.
    const QSqlError error = connection.lastError();
    if (opened)
        connection.close();
    timedOut = cut;
    if (cut)
        return ConnectionFailureMessage(connection.databaseName(),
                                        ConnectTimeoutReason(seconds, driverWords(error)));
    return ConnectionFailureMessage(connection.databaseName(), error);
}

} // namespace db
