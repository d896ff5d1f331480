/*
 * Registers Qt connections under generated names and remembers those names for closing and
 * removing them on destruction.
 */
#include "OwnConnections.h"

#include <atomic>

namespace testsupport {

OwnConnections::~OwnConnections()
{
    for (const QString& name : std::as_const(names_)) {
        // The false keeps Qt from reopening a closed connection. The temporary handle dies with
        // this statement, before removeDatabase, which warns about handles still in use.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase OwnConnections::add(const QString& driver)
{
    // Shared by all instances, so two objects with the same prefix never produce the same name.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("%1-%2").arg(prefix_).arg(++counter);
    names_.append(name);
    return QSqlDatabase::addDatabase(driver, name);
}

} // namespace testsupport
