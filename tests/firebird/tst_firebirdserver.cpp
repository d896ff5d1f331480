/*
 * Checks a running Firebird test server from outside: the kernel's socket tables, the permissions
 * and contents of its run folder, and a login through Qt's QIBASE driver. One server object, a
 * member of the test class, serves all the tests, and initTestCase ends the run if it is not
 * valid, so the later tests can rely on its host, port and paths. The helpers read plain text and
 * return empty results when a file can't be opened.
 */
#include "FirebirdTestServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTest>

// What the fixture's server promises beyond answering queries: reachable on the loopback
// address alone, its password kept out of sight, a wrong password turned away.

namespace {

// The local addresses of the TCP sockets listening on `port`, as /proc/net/tcp and tcp6 write
// them (hex, "0100007F" being 127.0.0.1).
QStringList listeningAddresses(int port)
{
    QStringList addresses;
    // The tables write the port as four capital hex digits, so 3051 becomes ":0BEB"; without
    // toUpper a port with a letter in it would not match.
    const QString portSuffix = QStringLiteral(":%1").arg(port, 4, 16, QChar(u'0')).toUpper();
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        // Skips the table's heading line.
        file.readLine();
        while (!file.atEnd()) {
            const QStringList fields =
                QString::fromLatin1(file.readLine()).split(u' ', Qt::SkipEmptyParts);
            // Field 3 is the socket state, and 0A means listening; connections already made on the
            // same port are left out.
            const bool listening = fields.size() > 3 && fields[3] == QStringLiteral("0A");
            if (listening && fields[1].endsWith(portSuffix))
                addresses << fields[1].chopped(portSuffix.size());
        }
    }
    return addresses;
}

QString connectionValue(const QString& key)
{
    QFile file(QDir(testsupport::FirebirdTestServer::runDirectory()).filePath("connection"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // With the '=' in the prefix, a key does not match a longer key that begins with it.
    const QString prefix = key + u'=';
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

} // namespace

class tst_FirebirdServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void listensOnLoopbackOnly();
    void runFolderIsPrivate();
    void passwordIsNowhereElseInTheRunFolder();
    void wrongPasswordIsRefused();

private:
    testsupport::FirebirdTestServer server;
};

void tst_FirebirdServer::initTestCase()
{
    QVERIFY2(server.isValid(), qPrintable(server.errorString()));
}

void tst_FirebirdServer::listensOnLoopbackOnly()
{
    QCOMPARE(server.hostName(), QStringLiteral("127.0.0.1"));
    QVERIFY2(server.port() != 3050, "the test server took Firebird's standard port");
    // An exact list: a listener on all addresses would show as "00000000", a second one would add
    // an entry, and finding none fails too.
    QCOMPARE(listeningAddresses(server.port()), QStringList{QStringLiteral("0100007F")});
}

void tst_FirebirdServer::runFolderIsPrivate()
{
    const QDir run(testsupport::FirebirdTestServer::runDirectory());
    const QFileInfo folder(run.path());
    // Whatever remains after the owner's bits are masked out belongs to group or others: 0700
    // leaves nothing, 0750 would leave ReadGroup and ExeGroup.
    QCOMPARE(folder.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::Permissions());
    const QFileInfo connection(run.filePath("connection"));
    QCOMPARE(connection.permissions(),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

// The security database keeps an SRP verifier, never the password itself; the connection file
// holds it only when the fixture generated it.
void tst_FirebirdServer::passwordIsNowhereElseInTheRunFolder()
{
    const QByteArray fromEnvironment = qgetenv("KSV_FB_PASSWORD");
    const QByteArray password =
        fromEnvironment.isEmpty() ? connectionValue("password").toUtf8() : fromEnvironment;
    // Every byte array contains the empty one, so an empty password would make the search below
    // meaningless.
    QVERIFY(!password.isEmpty());
    QCOMPARE(connectionValue("password").isEmpty(), !fromEnvironment.isEmpty());

    QDirIterator files(testsupport::FirebirdTestServer::runDirectory(), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    int searched = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        // The connection file is exempt only when it has to hold a generated password; one from
        // the environment must not be there either.
        if (!fromEnvironment.isEmpty() || QFileInfo(path).fileName() != "connection") {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            QVERIFY2(!file.readAll().contains(password), qPrintable(path + " holds the password"));
            ++searched;
        }
    }
    // Guards against passing because nothing was searched.
    QVERIFY2(searched > 3, "the run folder holds fewer files than a running server needs");
}

void tst_FirebirdServer::wrongPasswordIsRefused()
{
    const QString name = QStringLiteral("wrong-password");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setHostName(server.hostName());
        db.setPort(server.port());
        db.setDatabaseName(server.databasePath());
        db.setUserName(server.userName());
        db.setPassword(QStringLiteral("not-the-password"));
        QVERIFY(!db.open());
        // Shows that the password was the reason, not a missing driver or an unreachable server.
        QVERIFY2(db.lastError().databaseText().contains("password"),
                 qPrintable(db.lastError().text()));
    }
    // Comes after the block so that no QSqlDatabase handle still uses the connection when it is
    // removed.
    QSqlDatabase::removeDatabase(name);
}

QTEST_GUILESS_MAIN(tst_FirebirdServer)
#include "tst_firebirdserver.moc"
