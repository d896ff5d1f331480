#include "PooledThreadsExit.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace {

// The name QThreadPool gives its threads, as the kernel keeps it (15 characters at most).
const QByteArray kPooledThreadName = QByteArrayLiteral("Thread (pooled)");

// The threads of this process with one of the names; 0 where the system does not list them.
int threadCount(const QByteArrayList& names)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    int count = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && names.contains(name.readAll().trimmed()))
            ++count;
    }
    return count;
}

} // namespace

void WaitForPooledThreadsToLeave(std::chrono::milliseconds limit, const QByteArrayList& otherNames)
{
    const QByteArrayList names = QByteArrayList{kPooledThreadName} + otherNames;
    const QDeadlineTimer deadline(limit);
    while (threadCount(names) > 0 && !deadline.hasExpired())
        QThread::msleep(1);
}
