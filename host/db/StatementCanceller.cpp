#include "db/StatementCanceller.h"

#include "db/ConnectionSockets.h"
#include "db/NewServerSockets.h"
#include "db/OdbcStatementCancel.h"
#include "db/SqliteCursor.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QThread>
#include <QVariant>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include <dlfcn.h>

namespace db {

namespace {

// The Firebird client's own interface (ibase.h), reached in the library Qt's InterBase driver
// loaded: the build needs no Firebird headers, and a host without the driver never loads it.
using IscStatus = std::intptr_t;
using CancelOperation = IscStatus (*)(IscStatus* status, unsigned int* attachment,
                                      unsigned short kind);
constexpr unsigned short kCancelRaise = 3; // fb_cancel_raise: the server stops the request
constexpr unsigned short kCancelAbort = 4; // fb_cancel_abort: the client closes its side
constexpr int kStatusLength = 20;

CancelOperation cancelOperation()
{
    void* library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    auto* function = reinterpret_cast<CancelOperation>(dlsym(library, "fb_cancel_operation"));
    // RTLD_NOLOAD took one more reference to a library that stays loaded by the driver.
    dlclose(library);
    return function;
}

void cancelFirebird(unsigned int attachment, unsigned short kind)
{
    if (attachment == 0)
        return;
    const CancelOperation cancel = cancelOperation();
    if (!cancel)
        return;
    IscStatus status[kStatusLength] = {};
    cancel(status, &attachment, kind);
}

// The attachment handle of an open connection of Qt's InterBase driver; 0 for any other.
unsigned int firebirdHandleOf(const QSqlDatabase& connection)
{
    if (connection.driverName() != QLatin1String("QIBASE") || !connection.isOpen())
        return 0;
    const QVariant handle = connection.driver()->handle();
    if (handle.metaType() != QMetaType::fromType<unsigned int>())
        return 0;
    return handle.value<unsigned int>();
}

} // namespace

void StatementCanceller::watch(const QSqlDatabase& connection)
{
    const QMutexLocker lock(&mutex_);
    watching_ = true;
    thread_ = QThread::currentThread();
    sqlite_ = SqliteCursor::handleOf(connection);
    firebird_ = firebirdHandleOf(connection);
    sockets_ = ConnectionSocketsOf(connection);
    odbc_ = OdbcStatementCancel::of(connection);
    if (cancelled_)
        interruptLocked();
}

void StatementCanceller::forget()
{
    const QMutexLocker lock(&mutex_);
    watching_ = false;
    thread_ = nullptr;
    sqlite_ = nullptr;
    firebird_ = 0;
    sockets_.clear();
    odbc_.reset();
    forgotten_.wakeAll();
}

void StatementCanceller::cancel()
{
    QMutexLocker lock(&mutex_);
    cancelled_ = true;
    if (!watching_)
        return;
    interruptLocked();
    if ((firebird_ == 0 && sockets_.empty()) || thread_ == QThread::currentThread())
        return;
    // A server that answers ends the operation at once; one that does not is left behind.
    const QDeadlineTimer deadline(kAbortAfterMs);
    while (watching_ && !deadline.hasExpired())
        forgotten_.wait(&mutex_, deadline);
    if (!watching_)
        return;
    if (firebird_ != 0)
        cancelFirebird(firebird_, kCancelAbort);
    else
        NewServerSockets::shutDown(sockets_);
}

void StatementCanceller::interruptLocked()
{
    SqliteCursor::interrupt(sqlite_);
    cancelFirebird(firebird_, kCancelRaise);
    if (odbc_)
        odbc_->cancel();
}

bool StatementCanceller::runBounded(const QString& connectionName, int milliseconds,
                                    const std::function<void()>& work)
{
    const unsigned int attachment = firebirdHandleOf(QSqlDatabase::database(connectionName, false));
    if (attachment == 0) {
        work();
        return true;
    }
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool cut = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (returned.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return done; }))
            return;
        cut = true;
        cancelFirebird(attachment, kCancelAbort);
    });
    try {
        work();
    } catch (...) {
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        returned.notify_one();
        watchdog.join();
        throw;
    }
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    returned.notify_one();
    watchdog.join();
    return !cut;
}

} // namespace db
