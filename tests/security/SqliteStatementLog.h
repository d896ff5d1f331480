#pragma once

#include <QMutex>
#include <QSqlDatabase>
#include <QStringList>

struct sqlite3;

// The statements SQLite runs, as the database receives them: the text each prepared statement
// was made from (its placeholders unexpanded), and the same text with the values bound to it.
// Every SQLite connection opened in the process after install() is followed, on whatever thread
// (a report runs on a connection and thread of its own), and so is an open Qt connection given to
// follow(). Only what runs between start() and take() is kept.
class SqliteStatementLog {
public:
    struct Statement {
        QString text;     // as prepared: "... WHERE CDOPERADOR = ?"
        QString expanded; // with the bound values written in
    };

    static SqliteStatementLog& instance();

    // Follows every connection SQLite opens from now on.
    void install();
    // Follows a connection of the Qt SQLite driver that is already open; false when it is not one.
    bool follow(const QSqlDatabase& database);

    void start();
    QList<Statement> take();

    // Follows one SQLite connection.
    static void followHandle(sqlite3* handle);

private:
    SqliteStatementLog() = default;
    static int traced(unsigned kind, void* context, void* statement, void* text);
    void record(Statement statement);

    QMutex mutex_;
    bool recording_ = false;
    QList<Statement> statements_;
};
