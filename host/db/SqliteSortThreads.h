#pragma once

class QSqlDatabase;

namespace db {

// SQLite sorts a large ORDER BY on worker threads besides the statement's own when its
// connection allows them (PRAGMA threads, SQLITE_LIMIT_WORKER_THREADS: 0 by default). The helpers a
// connection is given: one for each processor this process may run on beyond the first, at most
// kMostSortThreads.
constexpr int kMostSortThreads = 3;
int SortThreadsFor(int processors);

// Lets an open SQLite connection sort on as many helpers as SortThreadsFor gives for the
// processors available; any other connection is left as it is. A refusal leaves the connection
// sorting on one thread, which gives the same rows.
void UseSortThreads(const QSqlDatabase& connection);

} // namespace db
