#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace reportstest {

// A database of the test's own on the Firebird fixture's server, made by isql-fb from
// db/firebird/schema.sql and db/firebird/seed-test.sql, and dropped when the object goes. The
// fixture's database is shared by every test of a run: rows a report reads must be committed,
// and committed titles would stand in the way of tests that delete a company or a branch inside
// their own transaction.
class OwnFirebirdDatabase {
public:
    // `server`: an open connection to the fixture's database, whose server and credentials the
    // new database shares; `fileName`: its file in the fixture's run folder.
    OwnFirebirdDatabase(const QSqlDatabase& server, const QString& fileName);
    ~OwnFirebirdDatabase();
    OwnFirebirdDatabase(const OwnFirebirdDatabase&) = delete;
    OwnFirebirdDatabase& operator=(const OwnFirebirdDatabase&) = delete;

    bool isValid() const { return error_.isEmpty(); }
    const QString& errorString() const { return error_; }
    // host:port/path, as ksv-sampledata takes it.
    QString address() const;
    // A connection to it of that name, opened; removed with the object.
    QSqlDatabase open(const QString& connectionName);
    // What isql-fb prints for the script `input` run on it; empty, with errorString() telling
    // why, when isql-fb failed.
    QString isqlOutput(const QByteArray& input);

private:
    bool isql(const QStringList& arguments, const QByteArray& input);

    QSqlDatabase server_;
    QString path_;
    QString dsn_;
    QString error_;
    QString output_; // of the last isql-fb
    QStringList connections_;
    bool created_ = false;
};

} // namespace reportstest
