#pragma once

#include "db/OpenCanceller.h"
#include "db/StatementCanceller.h"
#include "db/TFieldDef.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QVariantList>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <vector>

namespace db {

// Every row of a query read on a thread and a connection of its own, opened like the
// one it names (the same driver, database and settings; Qt connections cannot cross threads), so
// that the thread that asked stays free while the server answers. Whoever starts it hands in the
// reading itself (TSqlQuery its own statement), run on that thread and connection. Cancel stops the
// statement on the server too (StatementCanceller); whoever asked need not wait for the reading
// thread, which ends on its own and frees its connection. A server with no free
// connection is asked again for a while.
class AsideRead {
public:
    enum class Outcome { Running, Read, Failed, Cancelled };
    enum class Failure { Other, Locked, Unanswered };

    // What a reading gives: the columns and every row.
    struct Rows {
        QList<TFieldDef> fieldDefs;
        std::vector<QVariantList> rows;
    };
    // Reads every row on the connection of that name, opened on the reading thread; gives up
    // trying again on a locked database once `stopped` says so. Raises what the read met.
    using Reader =
        std::function<Rows(const QString& connectionName, const std::function<bool()>& stopped)>;

    // `reader` runs on the read's own thread and connection. A server with no free connection is
    // asked again every second for `freeConnectionWaitSeconds` (SessionSlot).
    static std::shared_ptr<AsideRead> Start(const QString& connectionName, Reader reader,
                                            int freeConnectionWaitSeconds = 0);
    // Whether another connection opened like this one reaches the same data: not for an SQLite
    // database in memory, which each connection has of its own, nor while the connection holds
    // changes of its own not yet committed (MarkUncommittedWork), which only it sees.
    static bool CanReadAside(const QSqlDatabase& connection);
    // Told by whoever starts (true) and ends (false) a transaction on the connection.
    static void MarkUncommittedWork(const QSqlDatabase& connection, bool uncommitted);
    static bool HasUncommittedWork(const QSqlDatabase& connection);

    AsideRead(const AsideRead&) = delete;
    AsideRead& operator=(const AsideRead&) = delete;

    // Safe from any thread; the outcome is Cancelled from now on, whatever the reading thread
    // still meets.
    void Cancel();
    Outcome outcome() const;
    // Blocks the calling thread until the read has ended or `milliseconds` have passed; true when
    // it has ended.
    bool WaitFor(int milliseconds) const;
    // `done` runs once on the reading thread as the read ends, or at once on the calling thread
    // when it has ended already; a later call replaces it, an empty one removes it.
    void WhenDone(std::function<void()> done);

    // Once Read: the columns and the rows, handed over.
    const QList<TFieldDef>& FieldDefs() const { return fieldDefs_; }
    std::vector<QVariantList> TakeRows() { return std::move(rows_); }
    // Once Failed: the message the query raised, and whether it was a locked database or a
    // server that did not answer in time.
    QString ErrorMessage() const;
    bool Locked() const;
    bool Unanswered() const;

private:
    struct Key {};

public:
    AsideRead(Key, QString connectionName, Reader reader);

private:
    void read();
    void readOn(const QString& connectionName);
    QString open(QSqlDatabase& connection, bool& unanswered);
    void finish(Outcome outcome, const QString& error = {}, Failure failure = Failure::Other);

    const QString model_;
    const Reader reader_;
    // How long a server with no free connection is asked again (SessionSlot).
    int freeConnectionWaitSeconds_ = 0;
    OpenCanceller openCanceller_;
    StatementCanceller canceller_;
    QList<TFieldDef> fieldDefs_;     // written by the reading thread before the outcome
    std::vector<QVariantList> rows_; // the same
    mutable QMutex mutex_;           // guards what follows
    mutable QWaitCondition ended_;
    Outcome outcome_ = Outcome::Running;
    QString error_;
    Failure failure_ = Failure::Other;
    std::function<void()> done_;
};

} // namespace db
