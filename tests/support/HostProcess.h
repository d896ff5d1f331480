#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace testsupport {

// ksv-host of the build under test (in $KSV_PACKAGE_DIR) run as a process, to its end.
struct HostRun {
    int exitCode = -1; // -1: it did not start, crashed or was stopped
    QByteArray out;
    QByteArray err;
};

// Runs ksv-host with the arguments, `variables` as its whole environment and `input` on its
// standard input, in `workingDirectory` when one is given and under `umask` when one is given. A
// host still running after a minute is stopped.
HostRun runHost(const QStringList& arguments, const QProcessEnvironment& variables,
                const QByteArray& input = {}, const QString& workingDirectory = {},
                std::optional<unsigned> umask = std::nullopt);

// Runs the command line in bash (`bash -c`) to its end, as runHost runs the host: for a host
// started under a limit the shell sets first (ulimit).
HostRun runShell(const QString& command, const QProcessEnvironment& variables);

// The test's own environment without the variables that carry a password, name the operator or
// turn the message log on (KSV_DB_PASSWORD, KSV_FB_PASSWORD, KSV_OPERATOR, KSV_PASSWORD,
// KSV_NEW_PASSWORD, KSV_MESSAGE_LOG), so none reaches a host by accident.
QProcessEnvironment environmentWithoutSecrets();

} // namespace testsupport
