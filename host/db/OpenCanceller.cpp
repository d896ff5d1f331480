/*
 * Lets one thread cut the sockets of an open under way on another, with one mutex guarding all the
 * state.
 */
#include "db/OpenCanceller.h"

#include "db/NewServerSockets.h"

namespace db {

void OpenCanceller::cancel()
{
    // Held through shutDown, so forget() cannot return while the sockets object is in use.
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (sockets_)
        sockets_->shutDown(port_);
}

bool OpenCanceller::watch(const NewServerSockets& sockets, int port)
{
    const std::lock_guard lock(mutex_);
    if (cancelled_)
        return false;
    sockets_ = &sockets;
    port_ = port;
    return true;
}

void OpenCanceller::forget()
{
    const std::lock_guard lock(mutex_);
    sockets_ = nullptr;
}

} // namespace db
