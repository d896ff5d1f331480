/*
 * Turns a test server's connection file into the details needed to reach it. The lines are first
 * read into a hash of text values, then the common details are picked out, with an environment
 * variable taking precedence for the password. The result tells whether everything was there,
 * while the error text covers an unreadable file and an absent password.
 */
#include "ConnectionFile.h"

#include <QDir>
#include <QFile>

namespace testsupport {

bool readConnectionFile(const QString& path, QHash<QString, QString>& values, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("%1: %2 (run the test through ctest, which starts the server "
                               "first)")
                    .arg(file.fileName(), file.errorString());
        return false;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        // An equals sign at index 0 means an empty key and -1 means none at all; both kinds of
        // line are skipped, as blank lines are.
        if (line.startsWith(u'#') || equals <= 0)
            continue;
        // Only the first equals sign splits: "a=b=c" gives key "a" and value "b=c". A key that
        // comes twice keeps its last value.
        values.insert(line.left(equals), line.mid(equals + 1));
    }
    return true;
}

bool readServerConnection(const QString& runDirectory, const QString& serverName,
                          const char* passwordVariable, ServerConnection& connection,
                          QString& error)
{
    if (!readConnectionFile(QDir(runDirectory).filePath(QStringLiteral("connection")),
                            connection.values, error)) {
        error.prepend(QStringLiteral("No %1 test server: ").arg(serverName));
        return false;
    }
    const QHash<QString, QString>& values = connection.values;
    connection.host = values.value(QStringLiteral("host"));
    bool portIsNumber = false;
    // A missing or malformed port converts to 0, so it is the flag, not the number, that shows
    // whether a port was given.
    connection.port = values.value(QStringLiteral("port")).toInt(&portIsNumber);
    connection.database = values.value(QStringLiteral("database"));
    connection.user = values.value(QStringLiteral("user"));
    connection.password = qEnvironmentVariable(passwordVariable);
    if (connection.password.isEmpty())
        connection.password = values.value(QStringLiteral("password"));
    // Tested before the other details, so a file lacking both a password and, say, a host reports
    // the password.
    if (connection.password.isEmpty()) {
        error = QStringLiteral("The %1 test server was started with the password in %2, which "
                               "this process does not have")
                    .arg(serverName, QString::fromLatin1(passwordVariable));
        return false;
    }
    return !connection.host.isEmpty() && portIsNumber && !connection.database.isEmpty() &&
           !connection.user.isEmpty();
}

} // namespace testsupport
