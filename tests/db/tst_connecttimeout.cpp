// Opening a connection to a server that does not answer ends within the connect timeout, told in
// Portuguese with the driver's words as the detail: a listener on loopback that takes the TCP
// connection and says nothing (as a stopped server does), and one whose queue is full, so that
// the connection is never even taken (as when the network drops it). Through Qt's InterBase
// driver (the Firebird client) and through QODBC with psqlODBC. Sockets the process had before
// the open are left alone.
#include "db/ConnectTimeout.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

constexpr int kTimeoutSeconds = 2;
// What the test grants beyond the timeout: the client's own steps after its wait, a busy machine.
constexpr qint64 kMarginMs = 1500;

// A TCP connection to 127.0.0.1:port being made, not waited for.
class PendingConnection {
public:
    explicit PendingConnection(int port) : socket_(socket(AF_INET, SOCK_STREAM, 0))
    {
        fcntl(socket_, F_SETFL, O_NONBLOCK);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<quint16>(port));
        ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~PendingConnection() { close(socket_); }
    PendingConnection(const PendingConnection&) = delete;
    PendingConnection& operator=(const PendingConnection&) = delete;

    // Connected and not shut down: reading finds nothing yet rather than the end.
    bool open() const
    {
        char byte = 0;
        return recv(socket_, &byte, 1, MSG_DONTWAIT) < 0 &&
               (errno == EAGAIN || errno == EWOULDBLOCK);
    }

private:
    int socket_;
};

// A TCP listener on 127.0.0.1 that never says a word. `fillQueue`: its queue of connections not
// yet taken is full, so the kernel no longer completes a connection to it.
class SilentListener {
public:
    explicit SilentListener(bool fillQueue)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 0) != 0)
            return;
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (!fillQueue)
            return;
        for (int i = 0; i < 3; ++i)
            fillers_.push_back(std::make_unique<PendingConnection>(port_));
        QTest::qWait(200);
    }
    ~SilentListener()
    {
        fillers_.clear();
        if (listener_ >= 0)
            close(listener_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<std::unique_ptr<PendingConnection>> fillers_;
};

bool odbcDriverInstalled(const QString& name)
{
    QFile file(QStringLiteral("/etc/odbcinst.ini"));
    return file.open(QIODevice::ReadOnly) &&
           file.readAll().contains(QStringLiteral("[%1]").arg(name).toUtf8());
}

} // namespace

class ConnectTimeoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theTimeoutTravelsInTheConnectOptions();
    void aServerThatAnswersNothingFailsWithinTheTimeout_data();
    void aServerThatAnswersNothingFailsWithinTheTimeout();
};

void ConnectTimeoutTest::theTimeoutTravelsInTheConnectOptions()
{
    QCOMPARE(db::ConnectTimeoutOption(QStringLiteral("QIBASE"), 7),
             QStringLiteral("ISC_DPB_CONNECT_TIMEOUT=7"));
    QCOMPARE(db::ConnectTimeoutOption(QStringLiteral("QODBC"), 7),
             QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=7"));
    QCOMPARE(db::ConnectTimeoutOption(QStringLiteral("QSQLITE"), 7), QString());
    // No timeout carries no option: ODBC reads a login timeout of 0 as waiting for ever.
    for (const int none : {0, -1}) {
        QCOMPARE(db::ConnectTimeoutOption(QStringLiteral("QIBASE"), none), QString());
        QCOMPARE(db::ConnectTimeoutOption(QStringLiteral("QODBC"), none), QString());
    }
    {
        QSqlDatabase firebird = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), "options");
        firebird.setConnectOptions(
            QStringLiteral("ISC_DPB_LC_CTYPE=UTF8; isc_dpb_connect_timeout = 4"));
        QCOMPARE(db::ConnectTimeoutOf(firebird), 4);
        firebird.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        QCOMPARE(db::ConnectTimeoutOf(firebird), 0);
        // A clone, as a report run makes its own connection, keeps it.
        firebird.setConnectOptions(db::ConnectTimeoutOption(QStringLiteral("QIBASE"), 3));
        QCOMPARE(db::ConnectTimeoutOf(QSqlDatabase::cloneDatabase(firebird, "clone")), 3);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("clone"));
    QSqlDatabase::removeDatabase(QStringLiteral("options"));
}

void ConnectTimeoutTest::aServerThatAnswersNothingFailsWithinTheTimeout_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("fillQueue");
    QTest::newRow("Firebird, connection taken, no answer") << "QIBASE" << false;
    QTest::newRow("Firebird, connection never taken") << "QIBASE" << true;
    QTest::newRow("ODBC, connection taken, no answer") << "QODBC" << false;
    QTest::newRow("ODBC, connection never taken") << "QODBC" << true;
}

void ConnectTimeoutTest::aServerThatAnswersNothingFailsWithinTheTimeout()
{
    QFETCH(QString, driver);
    QFETCH(bool, fillQueue);
    if (!QSqlDatabase::isDriverAvailable(driver))
        QSKIP("Qt's driver is not installed");
    const QString odbcDriver = QStringLiteral("PostgreSQL Unicode");
    if (driver == u"QODBC" && !odbcDriverInstalled(odbcDriver))
        QSKIP("psqlODBC is not installed");
    SilentListener listener(fillQueue);
    QVERIFY(listener.port() > 0);
    // A socket of the process from before the open, to the same port: not the open's to cut.
    const PendingConnection earlier(listener.port());
    QTest::qWait(100);
    const bool earlierOpen = earlier.open();
    QString message;
    QString name;
    qint64 took = 0;
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(driver, QStringLiteral("silent"));
        if (driver == u"QIBASE") {
            name = QStringLiteral("/srv/ksv/ksv.fdb");
            connection.setHostName(QStringLiteral("127.0.0.1"));
            connection.setPort(listener.port());
            connection.setUserName(QStringLiteral("SYSDBA"));
            connection.setPassword(QStringLiteral("não é a senha"));
        } else {
            name = QStringLiteral("DRIVER={%1};SERVER=127.0.0.1;PORT=%2;DATABASE=ksv;UID=ksv")
                       .arg(odbcDriver)
                       .arg(listener.port());
        }
        connection.setDatabaseName(name);
        connection.setConnectOptions(db::ConnectTimeoutOption(driver, kTimeoutSeconds));
        QElapsedTimer clock;
        clock.start();
        message = db::OpenWithinConnectTimeout(connection);
        took = clock.elapsed();
        QVERIFY(!connection.isOpen());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("silent"));

    qInfo("%s: %lld ms", QTest::currentDataTag(), took);
    const QString expected =
        QStringLiteral("Não foi possível conectar ao banco de dados %1: o servidor do banco de "
                       "dados não respondeu em 2 s. Detalhe: ")
            .arg(name);
    QVERIFY2(message.startsWith(expected), qPrintable(message));
    QVERIFY2(message.size() > expected.size(), "no detail from the driver");
    QVERIFY2(took >= kTimeoutSeconds * 1000 - 100, qPrintable(QString::number(took)));
    QVERIFY2(took < kTimeoutSeconds * 1000 + kMarginMs, qPrintable(QString::number(took)));
    if (earlierOpen)
        QVERIFY2(earlier.open(), "a socket from before the open was cut");
    else
        QVERIFY(fillQueue); // still waiting in the full queue
}

QTEST_GUILESS_MAIN(ConnectTimeoutTest)
#include "tst_connecttimeout.moc"
