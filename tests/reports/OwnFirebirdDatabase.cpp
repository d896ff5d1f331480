/*
 * Creates, opens and drops a throwaway Firebird database by running isql-fb as a child process.
 * The constructor drops a leftover file, creates the database and loads the schema and then the
 * seed, stopping at the first step that fails, with the reason left in error_. Those steps share
 * isql(), which takes the credentials from server_ and keeps the last output. Connections handed
 * out by open() are noted by name, because the destructor has to close them before it drops the
 * database.
 */
#include "OwnFirebirdDatabase.h"

#include "FirebirdTestServer.h"
#include "SqlScript.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace reportstest {

OwnFirebirdDatabase::OwnFirebirdDatabase(const QSqlDatabase& server, const QString& fileName)
    : server_(server),
      path_(QDir(testsupport::FirebirdTestServer::runDirectory()).absoluteFilePath(fileName)),
      dsn_(QStringLiteral("%1/%2:%3").arg(server.hostName()).arg(server.port()).arg(path_))
{
    // CREATE DATABASE refuses an existing file, so one left by an earlier run goes first.
    if (QFile::exists(path_) && !isql({dsn_}, "DROP DATABASE;\n"))
        return;
    if (!isql({}, QStringLiteral("CREATE DATABASE '%1' DEFAULT CHARACTER SET WIN1252;\n")
                      .arg(dsn_)
                      .toUtf8()))
        return;
    // Set before the scripts run: when the schema or the seed fails, the destructor still has a
    // database to drop.
    created_ = true;
    for (const char* script : {"db/firebird/schema.sql", "db/firebird/seed-test.sql"}) {
        if (!isql({"-ch", "UTF8", "-i", testsupport::sourcePath(script), dsn_}, {}))
            return;
    }
}

OwnFirebirdDatabase::~OwnFirebirdDatabase()
{
    for (const QString& name : std::as_const(connections_)) {
        // The false keeps database() from opening a closed connection merely to close it again.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    if (created_)
        isql({dsn_}, "DROP DATABASE;\n");
}

QString OwnFirebirdDatabase::address() const
{
    return QStringLiteral("%1:%2%3").arg(server_.hostName()).arg(server_.port()).arg(path_);
}

QSqlDatabase OwnFirebirdDatabase::open(const QString& connectionName)
{
    QSqlDatabase database = QSqlDatabase::cloneDatabase(server_, connectionName);
    connections_ << connectionName;
    database.setDatabaseName(path_);
    database.open();
    return database;
}

// The password goes to isql-fb through its environment, never on its command line.
bool OwnFirebirdDatabase::isql(const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), server_.userName());
    environment.insert(QStringLiteral("ISC_PASSWORD"), server_.password());
    const QString root = QDir(testsupport::FirebirdTestServer::runDirectory()).filePath("root");
    if (QFile::exists(root))
        environment.insert(QStringLiteral("FIREBIRD"), root);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(KSV_ISQL), QStringList{"-q", "-b"} + arguments);
    process.write(input);
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(120'000);
    output_ = QString::fromUtf8(process.readAll());
    // A process that never started also lands here, since waitForFinished() then returns false.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error_ = QStringLiteral("isql-fb %1: %2").arg(arguments.join(u' '), output_);
        output_.clear();
        return false;
    }
    return true;
}

QString OwnFirebirdDatabase::isqlOutput(const QByteArray& input)
{
    return isql({"-ch", "UTF8", dsn_}, input) ? output_ : QString();
}

} // namespace reportstest
