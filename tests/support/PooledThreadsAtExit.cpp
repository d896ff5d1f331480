// Linked into every test executable: once the test's application object is gone, the process
// exits only after the thread pool's threads and Qt Test's watchdog thread (a QThread, ended the
// same way when the test functions are over) have left it (see PooledThreadsExit.h). Registered
// while the executable starts, after Qt Core's own exit handlers, so it runs before them.
#include "PooledThreadsExit.h"

#include <cstdlib>

namespace {

void waitForPooledThreads()
{
    WaitForPooledThreadsToLeave(std::chrono::seconds(2), {QByteArrayLiteral("QtTest Watchdog"),
                                                          QByteArrayLiteral("ksv-aside-read")});
}

[[maybe_unused]] const int kRegistered = std::atexit(waitForPooledThreads);

} // namespace
