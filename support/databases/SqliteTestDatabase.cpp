/*
 * Builds a throwaway SQLite database in a temporary folder for one test object. Construction goes
 * through folder, connection, foreign keys, schema and optional seed, and stops at the first step
 * that fails, leaving its message as the mark of an invalid object. Later callers fetch the
 * connection from Qt by its name.
 */
#include "SqliteTestDatabase.h"

#include "SqlScript.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace testsupport {

namespace {

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("ksv-test-sqlite-%1").arg(++counter);
}

} // namespace

SqliteTestDatabase::SqliteTestDatabase(Content content) : connectionName_(nextConnectionName())
{
    if (!build(content) && error_.isEmpty())
        error_ = QStringLiteral("The SQLite test database could not be made");
}

SqliteTestDatabase::~SqliteTestDatabase()
{
    // The connection is not registered when the temporary folder could not be made. Closing
    // happens in this body, before the folder member is destroyed and deletes the file.
    if (QSqlDatabase::contains(connectionName_)) {
        QSqlDatabase::database(connectionName_, false).close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

QSqlDatabase SqliteTestDatabase::database() const
{
    // With false, Qt hands back the connection as it stands and does not try to open it.
    return QSqlDatabase::database(connectionName_, false);
}

bool SqliteTestDatabase::build(Content content)
{
    if (!directory_.isValid()) {
        error_ = directory_.errorString();
        return false;
    }
    filePath_ = directory_.filePath(QStringLiteral("ksv.sqlite"));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(filePath_);
    if (!db.open()) {
        error_ = db.lastError().text();
        return false;
    }
    // SQLite keeps this setting per connection, usually off by default, so it is switched on
    // before the scripts for the seed rows to be checked too.
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        error_ = pragma.lastError().text();
        return false;
    }
    if (!runSqlScript(db, sourcePath(QStringLiteral("db/sqlite/schema.sql")), &error_))
        return false;
    if (content == Content::SchemaAndTestSeed &&
        !runSqlScript(db, sourcePath(QStringLiteral("db/sqlite/seed-test.sql")), &error_))
        return false;
    return true;
}

} // namespace testsupport
