/*
 * Records the SQL that SQLite reports as statements start. Connections reach followHandle() either
 * through the automatic extension hook or through follow(), which registers traced() with the
 * single log as its context. traced() passes each statement's two texts to record(), which keeps
 * them only between start() and take(). The mutex guards the list and the flag, since connections
 * may run on several threads.
 */
#include "SqliteStatementLog.h"

#include <QMutexLocker>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <memory>

namespace {

// Called by SQLite for each connection it opens, as for an extension loaded automatically.
int followOpenedConnection(sqlite3* handle, const char**, const sqlite3_api_routines*)
{
    SqliteStatementLog::followHandle(handle);
    return SQLITE_OK;
}

} // namespace

SqliteStatementLog& SqliteStatementLog::instance()
{
    static SqliteStatementLog log;
    return log;
}

void SqliteStatementLog::install()
{
    // SQLite takes the entry point as a plain void function but calls it with the extension
    // signature, hence the cast.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&followOpenedConnection));
}

bool SqliteStatementLog::follow(const QSqlDatabase& database)
{
    if (!database.isOpen() || database.driverName() != QLatin1String("QSQLITE"))
        return false;
    const QVariant handle = database.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    // The variant stores the pointer itself, so data() is the address of a sqlite3*.
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.data());
    if (!connection)
        return false;
    followHandle(connection);
    return true;
}

void SqliteStatementLog::followHandle(sqlite3* handle)
{
    // A connection has one trace callback, so following it twice does not record its statements
    // twice.
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &SqliteStatementLog::traced, &instance());
}

int SqliteStatementLog::traced(unsigned kind, void* context, void* statement, void* text)
{
    if (kind != SQLITE_TRACE_STMT || !statement || !text)
        return 0;
    // A trigger's program reports itself as a comment; only the statements themselves count.
    auto* prepared = static_cast<sqlite3_stmt*>(statement);
    if (qstrncmp(static_cast<const char*>(text), "--", 2) == 0)
        return 0;
    // SQLite allocates this text and the caller must free it; it is null when memory or the length
    // limit runs out.
    const std::unique_ptr<char, decltype(&sqlite3_free)> expanded(sqlite3_expanded_sql(prepared),
                                                                  &sqlite3_free);
    static_cast<SqliteStatementLog*>(context)->record(
        {QString::fromUtf8(sqlite3_sql(prepared)),
         expanded ? QString::fromUtf8(expanded.get()) : QString()});
    return 0;
}

void SqliteStatementLog::record(Statement statement)
{
    const QMutexLocker lock(&mutex_);
    if (recording_)
        statements_.append(std::move(statement));
}

void SqliteStatementLog::start()
{
    const QMutexLocker lock(&mutex_);
    statements_.clear();
    recording_ = true;
}

QList<SqliteStatementLog::Statement> SqliteStatementLog::take()
{
    const QMutexLocker lock(&mutex_);
    // Stopping and emptying under one lock means a statement traced meanwhile is either returned
    // or dropped, never left for later.
    recording_ = false;
    return std::exchange(statements_, {});
}
