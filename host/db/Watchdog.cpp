/*
 * A thread waits on a condition variable until the limit passes or dismiss sets the flag; the
 * mutex settles which came first, so the callback either starts or is ruled out.
 */
#include "db/Watchdog.h"

#include <utility>

namespace db {

Watchdog::Watchdog(std::chrono::milliseconds limit, std::function<void()> onExpiry)
    : onExpiry_(std::move(onExpiry)), thread_([this, limit] { watch(limit); })
{
}

Watchdog::~Watchdog()
{
    dismiss();
}

void Watchdog::dismiss()
{
    {
        const std::lock_guard lock(mutex_);
        dismissedFlag_ = true;
    }
    dismissed_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

bool Watchdog::expired() const
{
    const std::lock_guard lock(mutex_);
    return expired_;
}

void Watchdog::watch(std::chrono::milliseconds limit)
{
    {
        std::unique_lock lock(mutex_);
        if (dismissed_.wait_for(lock, limit, [this] { return dismissedFlag_; }))
            return;
        expired_ = true;
    }
    // Called with the mutex released, so expired() can answer while it runs.
    onExpiry_();
}

} // namespace db
