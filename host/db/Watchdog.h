#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace db {

// Runs `onExpiry` once, on a thread of its own, when it has not been dismissed within `limit`:
// what a thread waiting on a server cannot do for itself (cut the connection it waits on).
class Watchdog {
public:
    Watchdog(std::chrono::milliseconds limit, std::function<void()> onExpiry);
    // Dismisses it.
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // From then on `onExpiry` does not start; when it runs already, this waits for it to end.
    void dismiss();
    // Whether `onExpiry` ran (or runs).
    bool expired() const;

private:
    void watch(std::chrono::milliseconds limit);

    std::function<void()> onExpiry_;
    mutable std::mutex mutex_;
    std::condition_variable dismissed_;
    bool dismissedFlag_ = false;
    bool expired_ = false;
    std::thread thread_; // last: it starts once everything it uses is made
};

} // namespace db
