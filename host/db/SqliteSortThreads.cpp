/*
 * Turns the processor count into a number of sort helpers and sets it as a limit on the
 * connection's SQLite handle.
 */
#include "db/SqliteSortThreads.h"

#include "db/SqliteCursor.h"

#include <QThread>

#include <sqlite3.h>

#include <algorithm>

namespace db {

int SortThreadsFor(int processors)
{
    // 8 processors give 3 helpers, 2 give 1 and 1 gives 0.
    return std::clamp(processors - 1, 0, kMostSortThreads);
}

void UseSortThreads(const QSqlDatabase& connection)
{
    sqlite3* sqlite = SqliteCursor::handleOf(connection);
    if (!sqlite)
        return;
    // QThread::idealThreadCount counts the processors of this process's affinity mask.
    const int helpers = SortThreadsFor(QThread::idealThreadCount());
    sqlite3_limit(sqlite, SQLITE_LIMIT_WORKER_THREADS, helpers);
}

} // namespace db
