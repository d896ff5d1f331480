#pragma once

#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The statements a Firebird server prepares and runs for this process, as the server's trace
// (fbtracemgr, through the services manager of the server the connection reaches) reports them:
// each statement's text as prepared, with its placeholders, and the values bound when it starts.
// The trace starts when start() returns true and ends with the object.
class FirebirdStatementTrace {
public:
    struct Statement {
        QString event; // PREPARE_STATEMENT or EXECUTE_STATEMENT_START
        QString text;
        QStringList parameters; // as the trace writes them: 'varchar(4000), "_01_"'
    };

    FirebirdStatementTrace() = default;
    ~FirebirdStatementTrace();
    FirebirdStatementTrace(const FirebirdStatementTrace&) = delete;
    FirebirdStatementTrace& operator=(const FirebirdStatementTrace&) = delete;

    // Starts a trace session on the server of `connection` with its user and password, and waits
    // until it reports a statement run on `connection`. Empty on success, else why not.
    QString start(const QSqlDatabase& connection);
    // What the trace reported of this process's statements until a statement run on
    // `connection` now shows in it; empty when the trace did not catch up in time.
    QList<Statement> take(const QSqlDatabase& connection);

private:
    bool runMarker(const QSqlDatabase& connection, const QString& marker) const;
    bool waitFor(const QString& marker);
    QList<Statement> statementsOfThisProcess(qsizetype end) const;

    QTemporaryDir folder_;
    QProcess manager_;
    QByteArray output_;
    qsizetype taken_ = 0;
    int markers_ = 0;
};
