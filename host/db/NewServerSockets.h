#pragma once

#include <set>

namespace db {

// The sockets the process has when it is made, so that the TCP connections it opens afterwards
// to a server's port can be cut: a database client waiting on a server that took the connection
// and answers nothing (stopped, overloaded, the network cut) has no handle yet to cancel, and
// its wait ends only when the socket under it fails. Linux: /proc/self/fd and /proc/net/tcp,
// tcp6.
class NewServerSockets {
public:
    NewServerSockets();

    // Shuts down, both ways, every TCP socket to `port` on any address that the process opened
    // since it was made; a thread blocked on one (connecting, polling, reading) then fails at
    // once. The sockets stay open for their owner to close. Gives how many were cut.
    int shutDown(int port) const;
    // The TCP sockets, to any port, the process opened since it was made, by inode: a connection's
    // own when made around its open on one thread.
    std::set<unsigned long> opened() const;
    // Shuts down, both ways, those of `inodes` the process still has. Gives how many were cut.
    static int shutDown(const std::set<unsigned long>& inodes);

private:
    std::set<unsigned long> before_; // socket inodes
};

} // namespace db
