#include "db/NewServerSockets.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <map>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// Every open descriptor of the process that is a socket, by its inode.
std::map<unsigned long, int> socketDescriptors()
{
    std::map<unsigned long, int> sockets;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return sockets;
    const int own = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long descriptor = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || end == entry->d_name || descriptor == own)
            continue;
        char target[64] = {};
        if (readlinkat(own, entry->d_name, target, sizeof target - 1) <= 0)
            continue;
        unsigned long inode = 0;
        if (std::sscanf(target, "socket:[%lu]", &inode) == 1)
            sockets.emplace(inode, static_cast<int>(descriptor));
    }
    closedir(folder);
    return sockets;
}

// The inodes of the TCP sockets whose far end is `port` (any port for 0), from one of the
// kernel's tables: each line "sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...",
// addresses as HEX:PORT.
std::set<unsigned long> socketsToPort(const char* table, int port)
{
    std::set<unsigned long> inodes;
    QFile file(QString::fromLatin1(table));
    if (!file.open(QIODevice::ReadOnly))
        return inodes;
    file.readLine(); // the heading
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() < 10)
            continue;
        const QByteArray remote = fields.at(2);
        bool numeric = false;
        const int remotePort = remote.mid(remote.lastIndexOf(':') + 1).toInt(&numeric, 16);
        if (numeric && (port == 0 || remotePort == port))
            inodes.insert(fields.at(9).toULong());
    }
    return inodes;
}

std::set<unsigned long> tcpSockets(int port)
{
    std::set<unsigned long> toPort = socketsToPort("/proc/net/tcp", port);
    toPort.merge(socketsToPort("/proc/net/tcp6", port));
    return toPort;
}

} // namespace

NewServerSockets::NewServerSockets()
{
    for (const auto& [inode, descriptor] : socketDescriptors())
        before_.insert(inode);
}

int NewServerSockets::shutDown(int port) const
{
    std::set<unsigned long> inodes = tcpSockets(port);
    for (const unsigned long inode : before_)
        inodes.erase(inode);
    return shutDown(inodes);
}

std::set<unsigned long> NewServerSockets::opened() const
{
    const std::set<unsigned long> tcp = tcpSockets(0);
    std::set<unsigned long> inodes;
    for (const auto& [inode, descriptor] : socketDescriptors())
        if (!before_.count(inode) && tcp.count(inode))
            inodes.insert(inode);
    return inodes;
}

int NewServerSockets::shutDown(const std::set<unsigned long>& inodes)
{
    int cut = 0;
    for (const auto& [inode, descriptor] : socketDescriptors()) {
        if (!inodes.count(inode))
            continue;
        // Still that socket: its owner may have closed it meanwhile, and the number be another's.
        struct stat status = {};
        if (fstat(descriptor, &status) != 0 || status.st_ino != inode)
            continue;
        if (::shutdown(descriptor, SHUT_RDWR) == 0)
            ++cut;
    }
    return cut;
}

} // namespace db
