#pragma once

#include "qr/ConnectionSettings.h"
#include "qr/ReportDefinition.h"
#include "qr/RowSink.h"

#include "db/OpenCanceller.h"
#include "db/StatementCanceller.h"
#include "db/TParams.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QDeadlineTimer;
class QThread;

namespace qr {

// One run of a report's query: on a connection and a thread of its own, forward-only, each row
// handed to every sink as it is read. The window's thread stays free; `progress` and `finished`
// arrive on it. A cancelled or failed run ends its sinks without `end`, so none leaves a complete
// looking output. The sinks are destroyed on the run's thread before `finished` is emitted.
//
// The run owns its sinks and its thread, and opens and closes a connection of its own; it keeps
// copies of the definition, the connection settings and the parameters, so the caller keeps
// nothing alive for it. As it starts, the host's session connection it was made from gives its
// place on the server over to it (db::SessionSlot), so that a host holds one connection while it
// runs a report. A server with no free connection is asked again for a while
// (ConnectionSettings::freeConnectionWaitSeconds), the run telling it waits meanwhile.
class ReportRun : public QObject {
    Q_OBJECT

public:
    enum class Outcome { NotStarted, Running, Succeeded, Cancelled, Failed };

    // `params` are the query's parameters with the values to bind (a declared parameter left
    // null binds as SQL NULL); the query is the report's for `dialect`.
    ReportRun(ReportDefinition report, QString dialect, ConnectionSettings connection,
              db::TParams params, QObject* parent = nullptr);
    // Cancels a run still under way and waits for its thread.
    ~ReportRun() override;

    void addSink(std::unique_ptr<RowSink> sink);
    void start();
    // Safe from any thread, a sink's included; the run stops before its next row, and a
    // statement still working towards its first row (a long sort) stops at once: on Firebird
    // the server abandons it, and a server that does not answer has its connection cut.
    void cancel();
    // Blocks until the run's thread is done; false when `milliseconds` passed first.
    bool wait(unsigned long milliseconds = ULONG_MAX);

    Outcome outcome() const;
    // The reason of a failed run, in Portuguese.
    QString errorMessage() const;
    qint64 rowCount() const { return rows_.load(); }
    // Whether the run still waits for rows from its server: from its start until its query has
    // given its last row (then its sinks finish: pages painted, a file written) or it ends.
    bool readingRows() const { return readingRows_.load(); }
    // Whether the run waits for its server to have a free connection for it.
    bool waitingForConnection() const { return waitingForConnection_.load(); }
    // How far the pages of a sink that makes them are (a PDF, a print).
    const PageProgress& pages() const { return pages_; }

signals:
    void progress(qint64 rows);
    void finished();

private:
    void execute();
    Outcome stream();
    void openConnection(const QString& name);
    bool pauseBeforeNextTry(const QDeadlineTimer& deadline);
    void finish(Outcome outcome, const QString& error);
    void reportProgress();

    const ReportDefinition report_;
    const QString dialect_;
    const ConnectionSettings connection_;
    const db::TParams params_;
    std::vector<std::unique_ptr<RowSink>> sinks_;
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> cancelRequested_ = false;
    // The run's connection while it opens, then while it is open, for cancel.
    db::OpenCanceller openCanceller_;
    db::StatementCanceller canceller_;
    std::atomic<qint64> rows_ = 0;
    std::atomic<bool> readingRows_ = true;
    std::atomic<bool> waitingForConnection_ = false;
    PageProgress pages_;
    mutable QMutex mutex_; // guards outcome_ and error_
    Outcome outcome_ = Outcome::NotStarted;
    QString error_;
};

} // namespace qr
