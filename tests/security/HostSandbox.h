#pragma once

#include "HostProcess.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class QProcess;
class QProcessEnvironment;

// ksv-host run as a process in a home of its own: HOME, every XDG folder and TMPDIR point inside
// one temporary folder, so whatever the host writes for the user lands where a test can read it
// all back. No password variable of the test's own environment reaches the host.
class HostSandbox {
public:
    using Run = testsupport::HostRun;

    HostSandbox();

    bool isValid() const { return folder_.isValid(); }
    QString path() const { return folder_.path(); }
    QString filePath(const QString& relative) const { return folder_.filePath(relative); }

    // Runs ksv-host with the arguments, those variables added and that standard input, under the
    // umask when one is given.
    Run run(const QStringList& arguments, const QMap<QString, QString>& environment = {},
            const QByteArray& input = {}, std::optional<unsigned> umask = std::nullopt) const;

    // Starts ksv-host as run() does, without waiting for it: a test that watches it meanwhile
    // reads what it prints as it comes.
    bool start(QProcess& process, const QStringList& arguments,
               const QMap<QString, QString>& environment = {}) const;

    // The files under the sandbox, and the others named, that hold the secret in any of the forms
    // secretForms() gives.
    QStringList filesHolding(const QString& secret, const QStringList& others = {}) const;

private:
    QProcessEnvironment environmentWith(const QMap<QString, QString>& environment) const;

    QTemporaryDir folder_;
};

// A secret as text could carry it: its UTF-8 and UTF-16 bytes, base64 (plain and for URLs) and
// hexadecimal (in both cases) of its UTF-8 bytes.
QList<QByteArray> secretForms(const QString& secret);
// Whether the bytes hold the secret in any of those forms.
bool holdsSecret(const QByteArray& bytes, const QString& secret);

// A password made up now, with characters beyond ASCII, so that each of its forms differs from the
// others.
QString randomPassword();
