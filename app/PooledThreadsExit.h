#pragma once

#include <QByteArrayList>

#include <chrono>

// Qt's global thread pool, which the raster paint engine spreads large fills over, ends its
// threads when the application object goes. QThread::wait returns once a thread's work is over,
// but the detached thread still has to leave the process, and its last step, releasing its
// thread data, is a thread-specific-data destructor that Qt Core's own exit handler unregisters.
// A process that reaches that handler first loses the thread data of every pool thread still on
// its way out (a leak of 152 bytes each at exit, seen under load). Called once the application
// object is gone, this waits, at most `limit`, until no thread of the pool (or of the other
// names given: the names as the kernel keeps them, 15 characters at most) is left in the process.
void WaitForPooledThreadsToLeave(std::chrono::milliseconds limit,
                                 const QByteArrayList& otherNames = {});
