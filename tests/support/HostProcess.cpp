/*
 * Runs a child process to its end and collects its exit code and both output streams. The two run
 * functions block the calling test and take the complete environment from the caller, which
 * environmentWithoutSecrets() can prepare.
 */
#include "HostProcess.h"

#include <QDir>
#include <QProcess>

#include <sys/stat.h>

namespace testsupport {

HostRun runHost(const QStringList& arguments, const QProcessEnvironment& variables,
                const QByteArray& input, const QString& workingDirectory,
                std::optional<unsigned> umask)
{
    QProcess process;
    process.setProcessEnvironment(variables);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    if (umask) {
        const mode_t mask = *umask;
        // The modifier runs in the child between fork and exec, so the test's own mask stays as it
        // was. The parameter hides the system function's name, hence the leading colons.
        process.setChildProcessModifier([mask] { ::umask(mask); });
    }
    process.start(
        QDir(qEnvironmentVariable("KSV_PACKAGE_DIR")).absoluteFilePath(QStringLiteral("ksv-host")),
        arguments);
    // A default HostRun carries exit code -1, which marks a process that did not start.
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Closing the channel gives the child end of file once the input is written; a child that
    // reads to the end would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        process.kill();
    return HostRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                   process.readAllStandardOutput(), process.readAllStandardError()};
}

HostRun runShell(const QString& command, const QProcessEnvironment& variables)
{
    QProcess process;
    process.setProcessEnvironment(variables);
    process.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
    if (!process.waitForStarted())
        return {};
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        process.kill();
    return HostRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                   process.readAllStandardOutput(), process.readAllStandardError()};
}

QProcessEnvironment environmentWithoutSecrets()
{
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"KSV_DB_PASSWORD", "KSV_FB_PASSWORD", "KSV_OPERATOR", "KSV_PASSWORD",
                             "KSV_NEW_PASSWORD", "KSV_MESSAGE_LOG"})
        variables.remove(QString::fromLatin1(name));
    return variables;
}

} // namespace testsupport
