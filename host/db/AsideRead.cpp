#include "db/AsideRead.h"

#include "db/ConnectTimeout.h"
#include "db/ConnectionFailure.h"
#include "db/DatabaseLock.h"
#include "db/EServerSilent.h"
#include "db/SqliteReadOnly.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <algorithm>

namespace db {

namespace {

// On the connection's driver, which each connection has of its own.
constexpr char kUncommittedWork[] = "ksvUncommittedWork";

bool isSqlite(const QSqlDatabase& connection)
{
    return connection.driverName() == QLatin1String("QSQLITE");
}

} // namespace

AsideRead::AsideRead(Key, QString connectionName, Reader reader)
    : model_(std::move(connectionName)), reader_(std::move(reader))
{
}

std::shared_ptr<AsideRead> AsideRead::Start(const QString& connectionName, Reader reader,
                                            int freeConnectionWaitSeconds)
{
    auto read = std::make_shared<AsideRead>(Key{}, connectionName, std::move(reader));
    read->freeConnectionWaitSeconds_ = freeConnectionWaitSeconds;
    // A thread of its own, not one of the pool's: the application waits for those as it ends,
    // and a read on a server that answers nothing must not keep the host from ending. The
    // thread holds the read and lets go of itself once done.
    QThread* thread = QThread::create([read] { read->read(); });
    thread->setObjectName(QStringLiteral("ksv-aside-read"));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return read;
}

void AsideRead::MarkUncommittedWork(const QSqlDatabase& connection, bool uncommitted)
{
    if (QSqlDriver* driver = connection.driver())
        driver->setProperty(kUncommittedWork, uncommitted);
}

bool AsideRead::HasUncommittedWork(const QSqlDatabase& connection)
{
    return connection.isValid() && connection.driver()->property(kUncommittedWork).toBool();
}

bool AsideRead::CanReadAside(const QSqlDatabase& connection)
{
    if (!connection.isValid() || HasUncommittedWork(connection))
        return false;
    if (!isSqlite(connection))
        return true;
    const QString name = connection.databaseName();
    return !name.isEmpty() && name != QLatin1String(":memory:") &&
           !name.contains(QLatin1String("mode=memory")) &&
           !connection.connectOptions().contains(QLatin1String("QSQLITE_OPEN_URI"));
}

void AsideRead::Cancel()
{
    {
        const QMutexLocker lock(&mutex_);
        if (outcome_ == Outcome::Running)
            outcome_ = Outcome::Cancelled;
        ended_.wakeAll();
    }
    openCanceller_.cancel();
    canceller_.cancel();
}

AsideRead::Outcome AsideRead::outcome() const
{
    const QMutexLocker lock(&mutex_);
    return outcome_;
}

bool AsideRead::WaitFor(int milliseconds) const
{
    const QDeadlineTimer deadline(milliseconds);
    QMutexLocker lock(&mutex_);
    while (outcome_ == Outcome::Running) {
        if (!ended_.wait(&mutex_, deadline))
            return outcome_ != Outcome::Running;
    }
    return true;
}

QString AsideRead::ErrorMessage() const
{
    const QMutexLocker lock(&mutex_);
    return error_;
}

bool AsideRead::Locked() const
{
    const QMutexLocker lock(&mutex_);
    return failure_ == Failure::Locked;
}

bool AsideRead::Unanswered() const
{
    const QMutexLocker lock(&mutex_);
    return failure_ == Failure::Unanswered;
}

void AsideRead::WhenDone(std::function<void()> done)
{
    QMutexLocker lock(&mutex_);
    if (outcome_ == Outcome::Running) {
        done_ = std::move(done);
        return;
    }
    // A cancelled read has ended for whoever asked, whatever its thread still does.
    done_ = {};
    lock.unlock();
    if (done)
        done();
}

void AsideRead::read()
{
    const QString name =
        QStringLiteral("db-aside-read-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
    Outcome outcome = Outcome::Failed;
    QString error;
    Failure failure = Failure::Other;
    try {
        readOn(name);
        outcome = Outcome::Read;
    } catch (const EDatabaseLocked& locked) {
        error = locked.message();
        failure = Failure::Locked;
    } catch (const EServerSilent& silent) {
        error = silent.message();
        failure = Failure::Unanswered;
    } catch (const rtl::Exception& other) {
        error = other.message();
    } catch (const std::exception& other) {
        error = QString::fromLocal8Bit(other.what());
    }
    // Before the outcome is told: whoever waited for it may go on to the process's end, where
    // Qt's list of connections is destroyed, and this thread must not be removing from it then.
    QSqlDatabase::removeDatabase(name);
    finish(outcome, error, failure);
}

void AsideRead::readOn(const QString& connectionName)
{
    {
        QSqlDatabase connection = QSqlDatabase::cloneDatabase(model_, connectionName);
        if (isSqlite(connection))
            connection.setConnectOptions(ReadOnlySqliteOptions(connection.connectOptions()));
        if (outcome() != Outcome::Running)
            return;
        // Within the connect timeout, and cut at once by a cancel: a thread left waiting in the
        // Firebird client would hold the host's end.
        bool unanswered = false;
        if (const QString failure = open(connection, unanswered); !failure.isEmpty()) {
            if (unanswered)
                throw EServerSilent(failure);
            throw EDatabaseError(failure);
        }
        canceller_.watch(connection);
        const auto forget = qScopeGuard([this] { canceller_.forget(); });
        Rows read = reader_(connectionName, [this] { return outcome() != Outcome::Running; });
        fieldDefs_ = std::move(read.fieldDefs);
        rows_ = std::move(read.rows);
    }
}

// Within the connect timeout; a server with no free connection is asked again every second for
// the wait the settings give, while the read is not cancelled.
QString AsideRead::open(QSqlDatabase& connection, bool& unanswered)
{
    const QDeadlineTimer deadline(std::max(freeConnectionWaitSeconds_, 0) * 1000LL);
    for (;;) {
        QString failure = OpenWithinConnectTimeout(connection, &openCanceller_, &unanswered);
        if (failure.isEmpty() || !NoFreeConnection(connection.lastError()) || deadline.hasExpired())
            return failure;
        QMutexLocker lock(&mutex_);
        if (outcome_ == Outcome::Running)
            ended_.wait(&mutex_, QDeadlineTimer(std::min<qint64>(1000, deadline.remainingTime())));
        if (outcome_ != Outcome::Running)
            return failure;
    }
}

void AsideRead::finish(Outcome outcome, const QString& error, Failure failure)
{
    const QMutexLocker lock(&mutex_);
    if (outcome_ == Outcome::Running) {
        outcome_ = outcome;
        error_ = error;
        failure_ = failure;
    }
    ended_.wakeAll();
    // Called under the lock, so that whoever removes it knows it does not run afterwards.
    if (const std::function<void()> done = std::exchange(done_, {}))
        done();
}

} // namespace db
