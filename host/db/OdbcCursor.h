#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

namespace db {

class OdbcServerCursor;
class OdbcStatementCancel;

// A forward-only cursor read straight through the ODBC interface, on the connection handle of an
// open connection of Qt's ODBC driver. Qt's driver asks for every cell on its own (SQLGetData),
// converted and copied on the way; this cursor binds each column to an array of rows
// (SQLBindCol, SQL_ATTR_ROW_ARRAY_SIZE) and takes a block of rows in each call
// (SQLFetchScroll), texts as UTF-16, so each cell is converted once. A text longer than the
// buffer bound for it is read whole on its own (SQLGetData), never cut. It binds parameters and
// gives values and column descriptions as that driver does (Qt 6.4, its default numeric
// precision): integers as int or qlonglong, decimals and floats as double, dates as QDate,
// times as QTime, timestamps as QDateTime, texts as QString, other types as QByteArray; a NULL
// as that driver's null of the column's type.
//
// Its rows come from a cursor on the server, a block at a time, whatever the data source says
// (OdbcServerCursor), so a result of any length takes the same memory. The statement is
// reachable by a cancel from another thread (OdbcStatementCancel) while it executes; once
// cancelled it calls its driver no more. The cursor holds the connection, as a QSqlQuery does, so
// its driver stays while the cursor lives.
class OdbcCursor {
public:
    // The ODBC connection handle (SQLHDBC) of an open connection of Qt's ODBC driver; null for
    // any other.
    static void* handleOf(const QSqlDatabase& connection);

    // Rows taken from the driver in one call, at most, and from the server in one round where
    // the driver is told (OdbcServerCursor).
    static constexpr int kRowsPerFetch = 500;
    static constexpr int kRowsPerServerFetch = 2000;

    // `connection` must be one handleOf gives a handle for.
    explicit OdbcCursor(QSqlDatabase connection, int rowsPerFetch = kRowsPerFetch);
    ~OdbcCursor();
    OdbcCursor(const OdbcCursor&) = delete;
    OdbcCursor& operator=(const OdbcCursor&) = delete;

    // Each step below returns false on failure, described by error().
    // One statement, with `?` placeholders.
    bool prepare(const QString& sql);
    // One value per placeholder, in order.
    bool bind(const QVariantList& values);
    // Runs the statement; its rows are read by next.
    bool execute();

    // The result's columns, described as Qt's driver describes them.
    QSqlRecord record() const { return record_; }
    // The next row into `values`, one value per column; false after the last row (and `values`
    // left as it was) or on failure (failed() tells).
    bool next(QVariantList& values);

    bool failed() const { return error_.isValid(); }
    // The driver's diagnostics as the database text, their SQLSTATEs as the native code.
    const QSqlError& error() const { return error_; }

private:
    class Column;
    class Parameters;

    // The next block of rows from the server cursor (OdbcServerCursor), as a statement of its own.
    bool executeFetch();
    bool describe();
    bool bindColumns();
    bool fetchBlock();
    // The driver's diagnostics of the failure.
    bool fail();
    bool failWith(const QString& reason);

    QSqlDatabase connection_;
    void* connectionHandle_;
    void* statement_ = nullptr;
    std::shared_ptr<OdbcStatementCancel> cancel_;
    std::unique_ptr<OdbcServerCursor> serverCursor_;
    int rowsPerFetch_;
    std::unique_ptr<Parameters> parameters_;
    std::vector<std::unique_ptr<Column>> columns_;
    QSqlRecord record_;
    unsigned long rowsFetched_ = 0;  // in the block now held
    unsigned long row_ = 0;          // the next of them to give
    unsigned long rowsInResult_ = 0; // fetched from the last block the server cursor gave
    bool atEnd_ = true;
    QSqlError error_;
};

} // namespace db
