#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A SQLite database file of the test's own, made from db/sqlite/schema.sql and, unless asked for
// the bare schema, db/sqlite/seed-test.sql, and open on a connection of its own (foreign keys on).
// File and connection go with the object: let every QSqlQuery and every copy of database() go
// first (declare them after it).
//
//     testsupport::SqliteTestDatabase sqlite;
//     QVERIFY2(sqlite.isValid(), qPrintable(sqlite.errorString()));
//     QSqlQuery query(sqlite.database());
class SqliteTestDatabase {
public:
    enum class Content { Schema, SchemaAndTestSeed };

    explicit SqliteTestDatabase(Content content = Content::SchemaAndTestSeed);
    ~SqliteTestDatabase();
    SqliteTestDatabase(const SqliteTestDatabase&) = delete;
    SqliteTestDatabase& operator=(const SqliteTestDatabase&) = delete;

    bool isValid() const { return error_.isEmpty(); }
    QString errorString() const { return error_; }
    QString filePath() const { return filePath_; }
    QString connectionName() const { return connectionName_; }
    QSqlDatabase database() const;

private:
    bool build(Content content);

    QTemporaryDir directory_;
    QString filePath_;
    QString connectionName_;
    QString error_;
};

} // namespace testsupport
