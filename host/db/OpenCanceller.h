#pragma once

#include <mutex>

namespace db {

class NewServerSockets;

// Stops, from another thread, the opening of a connection (OpenWithinConnectTimeout given it):
// what cancelling a report run does while its connection still waits for the server. A Firebird
// open has its new sockets to the server cut, and fails at once; an open that has not started
// yet does not start; so does an ODBC open, whatever its login timeout.
class OpenCanceller {
public:
    // Safe from any thread.
    void cancel();

    // For the opening thread, around the open: the sockets to cut, to the server's port (any
    // port for 0). False, and nothing watched, when it was cancelled already: the open should
    // not start.
    bool watch(const NewServerSockets& sockets, int port);
    void forget();

private:
    std::mutex mutex_;
    bool cancelled_ = false;
    const NewServerSockets* sockets_ = nullptr;
    int port_ = 0;
};

} // namespace db
