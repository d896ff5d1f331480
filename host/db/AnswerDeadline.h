#pragma once

#include "db/StatementDeadline.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace db {

// Bounds what runs on one open connection on the calling thread while it lives by the
// connection's connect timeout, for the statements that should be short (a sign-in's reads, a
// screen's activation, the check of a connection): a server that has not answered by then
// (stopped, the network cut) has the statement cancelled and the connection cut
// (StatementDeadline), and the waiting call fails at once. Nothing for a connection with no
// connect timeout (SQLite).
class AnswerDeadline {
public:
    explicit AnswerDeadline(const QSqlDatabase& connection);
    AnswerDeadline(const AnswerDeadline&) = delete;
    AnswerDeadline& operator=(const AnswerDeadline&) = delete;

    // Ends the bound before its object does; expired() keeps its answer.
    void dismiss();
    // Whether the time passed and the statement was cancelled.
    bool expired() const { return expired_ || (deadline_ && deadline_->expired()); }
    int seconds() const { return seconds_; }
    // "o servidor do banco de dados não respondeu em N s.", the detail after it.
    QString reason(const QString& detail = {}) const;

private:
    int seconds_ = 0;
    bool expired_ = false;
    std::optional<StatementDeadline> deadline_;
};

} // namespace db
