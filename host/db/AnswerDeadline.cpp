/*
 * Arms a StatementDeadline only when an open connection carries a connect timeout; otherwise
 * expired() stays false.
 */
#include "db/AnswerDeadline.h"

#include "db/ConnectTimeout.h"
#include "db/ConnectionFailure.h"

#include <chrono>

namespace db {

AnswerDeadline::AnswerDeadline(const QSqlDatabase& connection)
    : seconds_(connection.isOpen() ? ConnectTimeoutOf(connection) : 0)
{
    if (seconds_ > 0)
        deadline_.emplace(connection, std::chrono::seconds(seconds_));
}

void AnswerDeadline::dismiss()
{
    // Taken before the reset, which destroys the deadline that expired() asks.
    expired_ = expired();
    deadline_.reset();
}

QString AnswerDeadline::reason(const QString& detail) const
{
    return ConnectTimeoutReason(seconds_, detail);
}

} // namespace db
