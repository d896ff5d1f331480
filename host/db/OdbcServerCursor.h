#pragma once

namespace db {

// While it lives, the statements made on an ODBC connection read their rows from a cursor on the
// server, `rows` at a time, whatever its data source says, where the driver needs to be told:
// psqlODBC, by default, reads the whole result into the client's memory before it gives the
// first row. It is told through its own connection attributes (UseDeclareFetch and Fetch of a
// data source), and given back what it had at the end. Other drivers stream a forward-only
// result already and are left as they are.
class OdbcServerCursor {
public:
    // `connection` is an open connection handle (SQLHDBC).
    OdbcServerCursor(void* connection, int rows);
    ~OdbcServerCursor();
    OdbcServerCursor(const OdbcServerCursor&) = delete;
    OdbcServerCursor& operator=(const OdbcServerCursor&) = delete;

    // Whether the driver was told (psqlODBC).
    bool told() const { return told_; }

private:
    void* connection_;
    bool told_ = false;
    long declareFetch_ = 0; // what the connection had
    long fetch_ = 0;
};

} // namespace db
