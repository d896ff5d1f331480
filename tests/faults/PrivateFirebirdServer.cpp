/*
 * Runs a Firebird server through bash scripts and hands out the settings to reach it. start()
 * seeds the server and reads its port from the "connection" file in the run directory, so
 * settings() has a real port only after start() has succeeded. stop() and startAgain() work on
 * that same directory, and the destructor shuts down what start() began. The scripts all go
 * through script(), which blocks until they end and returns an empty string or the reason of the
 * failure.
 */
#include "PrivateFirebirdServer.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

const QString kSourceDir = QStringLiteral(KSV_SOURCE_DIR);

QString randomPassword()
{
    QByteArray bytes(18, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / sizeof(quint32));
    return QString::fromLatin1(bytes.toHex());
}

// Takes the first "port=" line: "port=3051" gives 3051. A missing file or line gives -1 and a
// value that is no number gives 0; start() treats both as failure.
int portIn(const QString& connectionFile)
{
    QFile file(connectionFile);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith("port="))
            return line.mid(5).toInt();
    }
    return -1;
}

} // namespace

PrivateFirebirdServer::PrivateFirebirdServer() : password_(randomPassword())
{
}

PrivateFirebirdServer::~PrivateFirebirdServer()
{
    if (started_)
        script(QStringLiteral("tools/firebird/stop-server.sh"), {runDirectory()});
}

bool PrivateFirebirdServer::isInstalled()
{
    // The server program is looked up by its full path, since /usr/sbin may not be on a user's
    // PATH.
    return !QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty() &&
           QFile::exists(QStringLiteral("/usr/sbin/firebird"));
}

QString PrivateFirebirdServer::start()
{
    if (!folder_.isValid())
        return folder_.errorString();
    // Set before the script runs, so that the destructor also cleans up after a start that failed
    // halfway.
    started_ = true;
    const QString error =
        script(QStringLiteral("tools/firebird/start-server.sh"),
               {QStringLiteral("--seed"), kSourceDir + QStringLiteral("/db/firebird/seed-test.sql"),
                runDirectory()});
    if (!error.isEmpty())
        return error;
    port_ = portIn(runDirectory() + QStringLiteral("/connection"));
    return port_ > 0 ? QString() : QStringLiteral("the server wrote no port");
}

QString PrivateFirebirdServer::stop()
{
    // started_ stays true, so the destructor still runs stop-server.sh after a stop().
    return script(QStringLiteral("tests/faults/firebird-process.sh"),
                  {QStringLiteral("stop"), runDirectory()});
}

QString PrivateFirebirdServer::startAgain()
{
    // port_ is not read again: the server has to come back on the port it had after start().
    return script(QStringLiteral("tests/faults/firebird-process.sh"),
                  {QStringLiteral("start"), runDirectory()});
}

// The password is not part of the result; callers take it from password().
gul::DatabaseSettings PrivateFirebirdServer::settings() const
{
    gul::DatabaseSettings settings;
    settings.dialect = gul::SqlDialect::InterBase;
    settings.database = runDirectory() + QStringLiteral("/ksvtest.fdb");
    settings.hostName = QStringLiteral("127.0.0.1");
    settings.port = port_;
    settings.userName = QStringLiteral("SYSDBA");
    return settings;
}

QString PrivateFirebirdServer::runDirectory() const
{
    return folder_.filePath(QStringLiteral("run"));
}

// The password reaches the scripts through the environment only, never a command line.
QString PrivateFirebirdServer::script(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KSV_FB_PASSWORD"), password_);
    // An inherited port setting is dropped, so that one meant for another server cannot reach the
    // script.
    environment.remove(QStringLiteral("KSV_FB_PORT"));
    process.setProcessEnvironment(environment);
    // Merged so that the failure text below includes what the script wrote to its error output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), QStringList{kSourceDir + u'/' + program} + arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits for the killed process to end, as a QProcess should not be destroyed while its
        // process runs.
        process.waitForFinished();
        return program + QStringLiteral(" did not finish in 60 s");
    }
    // The exit code means something only after a normal exit, so a crashed script counts as a
    // failure whatever its code.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    return program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll());
}
