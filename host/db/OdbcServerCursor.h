#pragma once

#include <QString>

namespace db {

// The rows of a statement on psqlODBC, read from a cursor of its own on the server, `rows` at a
// time, whatever the data source says: the statement is declared as a cursor (DECLARE ... NO
// SCROLL CURSOR FOR) in a transaction of its own, and each block of rows is one statement
// (FETCH FORWARD), whose result the driver reads whole. So a result of any length takes the same
// memory, and the driver meets its server only inside the execution of a statement. The
// driver's own cursor reading (its data source's UseDeclareFetch) is off meanwhile: it meets the
// server from inside a fetch, and a connection lost there (a cut network, a server stopped and
// its connection cut by a cancel) makes psqlODBC crash the process. Other drivers stream a
// forward-only result already and are left as they are.
class OdbcServerCursor {
public:
    // `connection` is an open connection handle (SQLHDBC).
    OdbcServerCursor(void* connection, int rows);
    // The transaction ends (rolled back: the cursor only read) and the connection is given back
    // what it had.
    ~OdbcServerCursor();
    OdbcServerCursor(const OdbcServerCursor&) = delete;
    OdbcServerCursor& operator=(const OdbcServerCursor&) = delete;

    // Whether the statement must be read this way (psqlODBC).
    bool used() const { return used_; }
    // The connection put in a transaction of the cursor's own, with the driver's own cursor
    // reading off; false when the driver refused.
    bool begin();
    // The statement that declares the cursor over `query`.
    QString declaration(const QString& query) const;
    // The statement that reads the next block of rows.
    QString fetch() const;
    int rows() const { return rows_; }

private:
    void* connection_;
    int rows_;
    QString name_;
    bool used_ = false;
    bool begun_ = false;
    long declareFetch_ = 0; // what the connection had
    bool autocommit_ = true;
};

} // namespace db
