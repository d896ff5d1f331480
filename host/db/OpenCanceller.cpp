#include "db/OpenCanceller.h"

#include "db/NewServerSockets.h"

namespace db {

void OpenCanceller::cancel()
{
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (sockets_)
        sockets_->shutDown(port_);
}

bool OpenCanceller::cancelled() const
{
    const std::lock_guard lock(mutex_);
    return cancelled_;
}

void OpenCanceller::watch(const NewServerSockets& sockets, int port)
{
    const std::lock_guard lock(mutex_);
    sockets_ = &sockets;
    port_ = port;
}

void OpenCanceller::forget()
{
    const std::lock_guard lock(mutex_);
    sockets_ = nullptr;
}

} // namespace db
