#pragma once

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// A forward-only cursor read straight from SQLite, on the handle of an open Qt SQLite connection.
// Qt's driver carries every value through a row cache of its own and a UTF-16 copy made by
// SQLite, which costs a report of a million rows a third more than SQLite's own work; this
// cursor reads each value once. It binds and gives values as that driver does (Qt 6): integers
// as qlonglong, reals as double, texts as QString, blobs as QByteArray, NULL as a null QString
// variant; the columns are described as the driver describes them.
//
// The handle is the one Qt's plugin opened, so the plugin must use the system's SQLite, as
// Debian's does. The cursor holds the connection, as a QSqlQuery does, so its driver stays while
// the cursor lives.
class SqliteCursor {
public:
    // The SQLite handle of an open connection of Qt's SQLite driver; null for any other.
    static sqlite3* handleOf(const QSqlDatabase& connection);
    // Makes the statement running on `handle` stop at its next step with an error, from any
    // thread, while the connection is open (a long sort before the first row included).
    static void interrupt(sqlite3* handle);

    // `connection` must be one handleOf gives a handle for.
    explicit SqliteCursor(QSqlDatabase connection);
    ~SqliteCursor();
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;

    // Each step below returns false on failure, with the reason in errorText().
    // One statement, with `?` placeholders.
    bool prepare(const QString& sql);
    // One value per placeholder, in order.
    bool bind(const QVariantList& values);
    // Runs the statement up to its first row.
    bool execute();

    // The result's columns: names and the types their declarations give.
    QSqlRecord record() const;
    // The next row into `values`, one value per column; false after the last row (and `values`
    // left as it was) or on failure (failed() tells).
    bool next(QVariantList& values);

    bool failed() const { return !error_.isEmpty(); }
    const QString& errorText() const { return error_; }
    // SQLite's result code of the failure; 0 for a fault found here.
    int errorCode() const { return errorCode_; }

private:
    enum class Position { BeforeRun, OnFirstRow, Reading, AfterLast };

    bool step();
    bool fail(const QString& doing);
    QVariant value(int column) const;

    QSqlDatabase connection_;
    sqlite3* handle_;
    sqlite3_stmt* statement_ = nullptr;
    Position position_ = Position::BeforeRun;
    int columns_ = 0;
    QSqlRecord record_;
    QString error_;
    int errorCode_ = 0;
};

} // namespace db
