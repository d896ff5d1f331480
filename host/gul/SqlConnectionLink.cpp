#include "gul/SqlConnectionLink.h"

#include "db/AnswerDeadline.h"
#include "db/AsideRead.h"
#include "db/ConnectTimeout.h"
#include "db/ConnectionFailure.h"
#include "db/DatabaseLock.h"
#include "db/EDatabaseError.h"
#include "db/SessionSlot.h"
#include "db/StatementCanceller.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <algorithm>

#include <utility>

namespace gul {

namespace {

[[noreturn]] void failToConnect(const QString& database, const QString& reason)
{
    throw db::EDatabaseError(db::ConnectionFailureMessage(database, reason));
}

// Asks the server of a connection on which a statement failed for a trivial query. Firebird tells
// a lost connection by its code -902; through ODBC a failure of the trivial query is enough: the
// connection cannot serve any statement. SQLite has no server to lose.
bool serverIsGone(const QSqlDatabase& database)
{
    QSqlQuery probe(database);
    if (database.driverName() == DriverOfDialect(SqlDialect::InterBase))
        return !probe.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE")) &&
               probe.lastError().nativeErrorCode() == QLatin1String("-902");
    if (database.driverName() != DriverOfDialect(SqlDialect::Generic))
        return false;
    const bool oracle = database.driver()->dbmsType() == QSqlDriver::Oracle;
    return !probe.exec(oracle ? QStringLiteral("SELECT 1 FROM DUAL") : QStringLiteral("SELECT 1"));
}

// How often a server with no free connection is asked again.
constexpr qint64 kNextTryMs = 1000;

// How long closing a connection found lost may wait for its server.
constexpr int kCloseBoundMs = 1000;

// The trivial query within the connection's connect timeout: a server that does not answer it by
// then (stopped, the network cut) has it cancelled and the connection cut, and is silent. The
// seconds it waited; 0 when it answered in time, or gone.
int secondsUnanswered(const QSqlDatabase& database, bool& gone)
{
    db::AnswerDeadline deadline(database);
    gone = serverIsGone(database);
    deadline.dismiss();
    return deadline.expired() ? deadline.seconds() : 0;
}

QString connectOptions(const DatabaseSettings& settings, const QString& driver)
{
    if (settings.dialect == SqlDialect::Sqlite)
        return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(db::kSqliteBusyTimeoutMs);
    QStringList options;
    if (settings.dialect == SqlDialect::InterBase)
        options.append(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    options.append(db::ConnectTimeoutOption(driver, settings.connectTimeoutSeconds));
    options.removeAll(QString());
    return options.join(u';');
}

void configure(QSqlDatabase& database, const DatabaseSettings& settings, const QString& password)
{
    database.setDatabaseName(settings.database);
    database.setUserName(settings.userName);
    // Qt keeps it in memory only, where a report run finds it to open a connection of its own.
    database.setPassword(password);
    database.setConnectOptions(connectOptions(settings, database.driverName()));
    if (settings.dialect != SqlDialect::InterBase)
        return;
    database.setHostName(settings.hostName);
    database.setPort(settings.port);
}

// True while a window of the host shows: an operator is there to read a refusal and try again.
bool anOperatorWatches()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const QWidget* window) { return window->isVisible(); });
}

// Within the connect timeout. A server with no free connection (all of its connections in use)
// is asked again every second for the settings' wait, the thread waiting meanwhile, only where
// nobody watches (an unattended run); with a window on screen the thread is the window's, which
// must not freeze for a minute, and the refusal is told at once with what to do.
QString openWaitingForAFreeConnection(QSqlDatabase& database, const DatabaseSettings& settings)
{
    const int seconds = anOperatorWatches() ? 0 : std::max(settings.freeConnectionWaitSeconds, 0);
    const QDeadlineTimer deadline(seconds * 1000LL);
    for (;;) {
        QString failure = db::OpenWithinConnectTimeout(database);
        if (failure.isEmpty() || !db::NoFreeConnection(database.lastError()) ||
            deadline.hasExpired())
            return failure;
        QThread::msleep(static_cast<unsigned long>(
            std::clamp<qint64>(deadline.remainingTime(), 1, kNextTryMs)));
    }
}

} // namespace

SqlConnectionLink::SqlConnectionLink(QString ownName) : ownName_(std::move(ownName))
{
}

SqlConnectionLink::~SqlConnectionLink()
{
    Release();
}

void SqlConnectionLink::Open(const DatabaseSettings& settings, const QString& password)
{
    Release();
    // SQLite would make an empty file where the database was expected, and every query would then
    // fail for want of its tables.
    if (settings.dialect == SqlDialect::Sqlite && !QFileInfo::exists(settings.database))
        failToConnect(settings.database, QStringLiteral("o arquivo não existe."));
    const QString driver = DriverOfDialect(settings.dialect);
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(driver, ownName_);
        connectionName_ = ownName_;
        owned_ = true;
        if (!database.isValid()) {
            Release();
            failToConnect(settings.database,
                          QStringLiteral("o driver %1 não está disponível.").arg(driver));
        }
        configure(database, settings, password);
        const QString failure = openWaitingForAFreeConnection(database, settings);
        if (failure.isEmpty()) {
            // Opened from the settings, so it can be opened again: a report run may take its
            // place on the server while it reads.
            db::SessionSlot::MarkYieldable(database);
            db::SessionSlot::SetFreeConnectionWait(database, settings.freeConnectionWaitSeconds);
            return;
        }
        database = QSqlDatabase();
        Release();
        throw db::EDatabaseError(failure);
    }
}

void SqlConnectionLink::Attach(const QString& connectionName)
{
    Release();
    connectionName_ = connectionName;
}

void SqlConnectionLink::Release()
{
    lost_ = false;
    unansweredSeconds_ = 0;
    const bool owned = owned_;
    owned_ = false;
    const QString name = std::exchange(connectionName_, QString());
    if (!owned)
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

bool SqlConnectionLink::CloseIfLost()
{
    if (lost_)
        return true;
    QSqlDatabase database = Database();
    if (!database.isOpen())
        return false;
    bool gone = false;
    unansweredSeconds_ = secondsUnanswered(database, gone);
    if (!gone && unansweredSeconds_ == 0)
        return false;
    db::StatementCanceller::runBounded(database.connectionName(), kCloseBoundMs,
                                       [&database] { database.close(); });
    lost_ = true;
    return true;
}

QString SqlConnectionLink::LostMessage() const
{
    const QString retry = QStringLiteral("Verifique se o servidor está no ar e tente de novo: a "
                                         "próxima tentativa conecta outra vez.");
    if (unansweredSeconds_ > 0)
        return QStringLiteral("O servidor do banco de dados não respondeu em %1 s, e a conexão "
                              "com ele foi fechada. %2")
            .arg(unansweredSeconds_)
            .arg(retry);
    return QStringLiteral("A conexão com o servidor do banco de dados foi perdida. %1").arg(retry);
}

void SqlConnectionLink::Reconnect()
{
    QSqlDatabase database = Database();
    if (!lost_) {
        reclaim(database);
        return;
    }
    if (const QString failure = db::OpenWithinConnectTimeout(database); !failure.isEmpty())
        throw db::EDatabaseError(failure);
    lost_ = false;
    unansweredSeconds_ = 0;
}

// A place given over to a run that cannot be had again is a connection lost, opened again at the
// next use: a server that did not answer in time is told with the connect timeout's words, one
// gone as a lost connection.
void SqlConnectionLink::reclaim(QSqlDatabase& database)
{
    bool unanswered = false;
    const QString failure = db::SessionSlot::Reclaim(database, &unanswered);
    if (failure.isEmpty())
        return;
    lost_ = true;
    unansweredSeconds_ = 0;
    throw db::EDatabaseError(unanswered ? failure : LostMessage());
}

bool SqlConnectionLink::ReconnectAfterLoss()
{
    if (!lost_ || unansweredSeconds_ > 0 || db::AsideRead::HasUncommittedWork(Database()))
        return false;
    try {
        Reconnect();
    } catch (const db::EDatabaseError&) {
        return false;
    }
    return true;
}

bool SqlConnectionLink::Connected() const
{
    if (connectionName_.isEmpty())
        return false;
    const QSqlDatabase database = Database();
    return lost_ || database.isOpen() || db::SessionSlot::Yielded(database);
}

QSqlDatabase SqlConnectionLink::Database() const
{
    return QSqlDatabase::database(connectionName_, false);
}

} // namespace gul
