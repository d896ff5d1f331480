/*
 * Keeps a set of socket inodes as a list in a dynamic property of the connection's Qt driver and
 * turns it back into a set on reading. The note thus goes when that driver object goes.
 */
#include "db/ConnectionSockets.h"

#include <QSqlDriver>
#include <QVariant>
#include <QVariantList>

namespace db {

namespace {

// On the connection's driver, which each connection has of its own.
constexpr char kSockets[] = "ksvServerSockets";

} // namespace

void NoteConnectionSockets(const QSqlDatabase& connection, const std::set<unsigned long>& inodes)
{
    QSqlDriver* driver = connection.driver();
    if (!driver)
        return;
    QVariantList list;
    for (const unsigned long inode : inodes)
        list.append(QVariant::fromValue(static_cast<qulonglong>(inode)));
    // Replaces a list noted before; an empty set leaves an empty list.
    driver->setProperty(kSockets, list);
}

std::set<unsigned long> ConnectionSocketsOf(const QSqlDatabase& connection)
{
    std::set<unsigned long> inodes;
    const QSqlDriver* driver = connection.driver();
    if (!driver)
        return inodes;
    for (const QVariant& inode : driver->property(kSockets).toList())
        inodes.insert(static_cast<unsigned long>(inode.toULongLong()));
    return inodes;
}

} // namespace db
