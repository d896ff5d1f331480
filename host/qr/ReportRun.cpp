#include "qr/ReportRun.h"

#include "qr/ReportError.h"

#include "db/SessionSlot.h"
#include "db/SqliteSortThreads.h"
#include "db/TSqlQuery.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QThread>

#include <algorithm>
#include <functional>

namespace qr {

namespace {

// How often, in rows, the window hears how far a run has come.
constexpr qint64 kProgressEvery = 1000;
// How often a server with no free connection is asked again, and how often the wait looks at a
// cancel meanwhile.
constexpr int kNextTryMs = 1000;
constexpr int kCancelLookMs = 50;

rtl::AnsiStringList sqlLines(const QString& sql)
{
    rtl::AnsiStringList lines;
    for (const QString& line : sql.split(QLatin1Char('\n')))
        lines << rtl::AnsiString::fromUnicode(line);
    return lines;
}

// The run's own connection, opened on the run's thread and removed when the run is done.
class ScopedConnection {
public:
    ScopedConnection(QString name, const std::function<void(const QString&)>& open)
        : name_(std::move(name))
    {
        try {
            open(name_);
        } catch (...) {
            QSqlDatabase::removeDatabase(name_);
            throw;
        }
    }
    ~ScopedConnection()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    const QString& name() const { return name_; }

private:
    QString name_;
};

} // namespace

ReportRun::ReportRun(ReportDefinition report, QString dialect, ConnectionSettings connection,
                     db::TParams params, QObject* parent)
    : QObject(parent), report_(std::move(report)), dialect_(std::move(dialect)),
      connection_(std::move(connection)), params_(std::move(params))
{
}

ReportRun::~ReportRun()
{
    cancel();
    wait();
}

void ReportRun::addSink(std::unique_ptr<RowSink> sink)
{
    Q_ASSERT(outcome() == Outcome::NotStarted);
    sink->watchCancel(&cancelRequested_);
    sink->watchPages(&pages_);
    sinks_.push_back(std::move(sink));
}

void ReportRun::start()
{
    if (thread_)
        return;
    {
        const QMutexLocker lock(&mutex_);
        outcome_ = Outcome::Running;
    }
    // The session's place on the server is the run's while it reads; the session opens again at
    // its next use.
    if (!connection_.sessionName().isEmpty())
        db::SessionSlot::Yield(connection_.sessionName());
    thread_.reset(QThread::create([this] { execute(); }));
    // Named, so that a run's thread can be told from others (its name as the kernel keeps it).
    thread_->setObjectName(QStringLiteral("ksv-report-run"));
    connect(thread_.get(), &QThread::finished, this, &ReportRun::finished);
    thread_->start();
}

void ReportRun::cancel()
{
    // The flag goes first, so that when an interrupted statement throws, execute already sees the
    // request and reports Cancelled.
    cancelRequested_ = true;
    openCanceller_.cancel();
    canceller_.cancel();
}

bool ReportRun::wait(unsigned long milliseconds)
{
    return !thread_ || thread_->wait(milliseconds);
}

ReportRun::Outcome ReportRun::outcome() const
{
    const QMutexLocker lock(&mutex_);
    return outcome_;
}

QString ReportRun::errorMessage() const
{
    const QMutexLocker lock(&mutex_);
    return error_;
}

void ReportRun::execute()
{
    Outcome outcome = Outcome::Failed;
    QString error;
    try {
        outcome = stream();
    } catch (const rtl::Exception& failure) {
        error = failure.message();
    } catch (const std::exception& failure) {
        error = QStringLiteral("Falha ao gerar o relatório \"%1\": %2")
                    .arg(report_.title, QString::fromLocal8Bit(failure.what()));
    }
    // A statement that cancel interrupted fails; the run was cancelled, not failed.
    if (outcome == Outcome::Failed && cancelRequested_) {
        outcome = Outcome::Cancelled;
        error.clear();
    }
    // Unfinished sinks discard their output here, before anyone hears the run is over.
    sinks_.clear();
    finish(outcome, error);
}

ReportRun::Outcome ReportRun::stream()
{
    const QString sql = report_.queryFor(dialect_);
    const ScopedConnection connection(
        QStringLiteral("qr-report-run-%1").arg(reinterpret_cast<quintptr>(this), 0, 16),
        [this](const QString& name) { openConnection(name); });
    const QSqlDatabase database = QSqlDatabase::database(connection.name(), false);
    // The report's ORDER BY sorts every row before the first comes: on SQLite, on helpers too.
    db::UseSortThreads(database);
    canceller_.watch(database);
    const auto forgetConnection = qScopeGuard([this] { canceller_.forget(); });
    db::TSqlQuery query;
    query.SetConnectionName(connection.name());
    query.SetSQL(sqlLines(sql));
    query.Params().AssignValues(params_);
    query.setForwardOnly(true);
    if (cancelRequested_)
        return Outcome::Cancelled;
    query.Open();

    QStringList fields;
    for (const db::TFieldDef& def : query.FieldDefs())
        fields << def.Name.toUnicode();
    for (const auto& sink : sinks_)
        sink->begin(fields);

    for (; !query.Eof(); query.Next()) {
        if (cancelRequested_)
            return Outcome::Cancelled;
        // The query's own record, one value per field: no copy on the way to the sinks.
        const QVariantList& values = query.RecordValues();
        for (const auto& sink : sinks_)
            sink->row(values);
        if (++rows_ % kProgressEvery == 0)
            reportProgress();
    }
    readingRows_ = false;
    if (cancelRequested_)
        return Outcome::Cancelled;
    for (const auto& sink : sinks_)
        sink->end();
    reportProgress();
    return Outcome::Succeeded;
}

void ReportRun::openConnection(const QString& name)
{
    const int seconds = std::max(connection_.freeConnectionWaitSeconds(), 0);
    const QDeadlineTimer deadline(seconds * 1000LL);
    const auto notWaiting = qScopeGuard([this] { waitingForConnection_ = false; });
    for (bool waited = false;; waited = true) {
        bool noFreeConnection = false;
        try {
            connection_.open(name, &openCanceller_, &noFreeConnection);
            return;
        } catch (const ReportError& failure) {
            if (!noFreeConnection || cancelRequested_)
                throw;
            QSqlDatabase::removeDatabase(name);
            if (deadline.hasExpired())
                throw ReportError(
                    waited ? QStringLiteral("%1 O relatório esperou %2 s por uma conexão livre.")
                                 .arg(failure.message())
                                 .arg(seconds)
                           : failure.message());
        }
        waitingForConnection_ = true;
        reportProgress();
        if (!pauseBeforeNextTry(deadline))
            throw rtl::EAbort();
    }
}

// False when the run was cancelled meanwhile.
bool ReportRun::pauseBeforeNextTry(const QDeadlineTimer& deadline)
{
    const QDeadlineTimer nextTry(std::min<qint64>(kNextTryMs, deadline.remainingTime()));
    while (!cancelRequested_ && !nextTry.hasExpired())
        QThread::msleep(static_cast<unsigned long>(
            std::min<qint64>(kCancelLookMs, std::max<qint64>(nextTry.remainingTime(), 1))));
    return !cancelRequested_;
}

void ReportRun::finish(Outcome outcome, const QString& error)
{
    readingRows_ = false;
    const QMutexLocker lock(&mutex_);
    outcome_ = outcome;
    error_ = error;
}

void ReportRun::reportProgress()
{
    const qint64 rows = rows_.load();
    // The count is copied because the worker goes on reading, and the call is queued so that
    // progress is emitted on this object's thread.
    QMetaObject::invokeMethod(
        this, [this, rows] { emit progress(rows); }, Qt::QueuedConnection);
}

} // namespace qr
