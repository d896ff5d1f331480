/*
 * Maps an empty connection name to the name of Qt's default connection.
 */
#include "db/ConnectionName.h"

#include <QSqlDatabase>

namespace db {

QString ConnectionNameOrDefault(const QString& name)
{
    return name.isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection) : name;
}

} // namespace db
