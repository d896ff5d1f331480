#include "db/StatementDeadline.h"

namespace db {

StatementDeadline::StatementDeadline(const QSqlDatabase& connection,
                                     std::chrono::milliseconds limit)
    : watchdog_(limit, [this] { canceller_.cancel(); })
{
    canceller_.watch(connection);
}

StatementDeadline::~StatementDeadline()
{
    // A cancel under way stops waiting for the operation to end.
    canceller_.forget();
    watchdog_.dismiss();
}

} // namespace db
