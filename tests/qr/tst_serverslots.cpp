// A report run and the connections a server counts against its limit, on the fixtures' servers:
// PostgreSQL through ODBC (built with KSV_SLOTS_ON_POSTGRESQL), else Firebird. The host's
// connections log in as a user of the test's own, whose connections the server counts and the
// test limits: on PostgreSQL the role's CONNECTION LIMIT (refused as "too many connections for
// role", SQLSTATE 53300, as "sorry, too many clients already" is); on Firebird 3, which has no
// limit of its own, an ON CONNECT trigger for that user alone, raising Firebird's own words for
// the case ("Maximum user count exceeded"), as an administrator caps attachments there.

#include "qr/ConnectionSettings.h"
#include "qr/ReportRun.h"
#include "qr/RunProgress.h"

#include "db/AsideRead.h"
#include "db/ConnectTimeout.h"
#include "db/SessionSlot.h"
#include "db/TSqlQuery.h"

#ifdef KSV_SLOTS_ON_POSTGRESQL
#include "PostgresTestServer.h"
#else
#include "FirebirdTestServer.h"
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <optional>
#include <utility>

#include <unistd.h>

using qr::ReportRun;

namespace {

// Counts the rows on the run's thread; the first one waits until the test lets it go, so that
// the run holds its statement open meanwhile.
class HeldSink : public qr::RowSink {
public:
    HeldSink(QSemaphore& firstRowSeen, QSemaphore& goOn, std::atomic<bool>& ended)
        : firstRowSeen_(firstRowSeen), goOn_(goOn), ended_(ended)
    {
    }
    void begin(const QStringList&) override {}
    void row(const QVariantList&) override
    {
        if (rows_++ > 0)
            return;
        firstRowSeen_.release();
        goOn_.acquire();
    }
    void end() override { ended_ = true; }

private:
    QSemaphore& firstRowSeen_;
    QSemaphore& goOn_;
    std::atomic<bool>& ended_;
    qint64 rows_ = 0;
};

QString madeUpPassword()
{
    return QStringLiteral("Slot%1x").arg(QRandomGenerator::system()->generate64(), 0, 36);
}

#ifdef KSV_SLOTS_ON_POSTGRESQL
using TestServer = testsupport::PostgresTestServer;
constexpr char kDialect[] = "postgresql";
constexpr char kRows[] = "SELECT N FROM generate_series(1, 3000) AS N";
constexpr int kRowCount = 3000;
#else
using TestServer = testsupport::FirebirdTestServer;
constexpr char kDialect[] = "firebird";
constexpr char kRows[] = "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS";
constexpr int kRowCount = -1; // as many as the database has; counted by the test
#endif

} // namespace

class TestServerSlots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        server_.emplace();
        if (!server_->isValid())
            QSKIP(qPrintable(server_->errorString()));
        admin_ = server_->open();
        QVERIFY2(admin_.isOpen(), qPrintable(admin_.lastError().text()));
        user_ = QStringLiteral("KSVSLOTS%1").arg(getpid());
        password_ = madeUpPassword();
        QVERIFY(makeUser());
        rowCount_ = kRowCount > 0 ? kRowCount
                                  : scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"));
        QVERIFY(rowCount_ > 1);
    }

    void cleanupTestCase()
    {
        if (admin_.isOpen())
            dropUser();
        admin_ = QSqlDatabase();
        server_.reset();
    }

    void cleanup()
    {
        for (const QString& name :
             {QStringLiteral("session"), QStringLiteral("holder"), QStringLiteral("another")})
            QSqlDatabase::removeDatabase(name);
        QVERIFY(setLimit(0));
    }

    // The session's connection gives its place to the run: one connection while the run
    // streams, and the session's opens again at its next use, the run still under way.
    void oneConnectionWhileARunStreams()
    {
        QSqlDatabase session = userConnection(QStringLiteral("session"));
        QVERIFY2(session.open(), qPrintable(session.lastError().text()));
        db::SessionSlot::MarkYieldable(session);
        QCOMPARE(connectionsOfUser(), 1);

        QSemaphore firstRowSeen;
        QSemaphore goOn;
        std::atomic<bool> ended = false;
        ReportRun run(report(), kDialect, qr::ConnectionSettings::of(session), {});
        run.addSink(std::make_unique<HeldSink>(firstRowSeen, goOn, ended));
        run.start();
        QVERIFY(!session.isOpen());
        QVERIFY(firstRowSeen.tryAcquire(1, 60'000));
        // The session's server process may still be on its way out.
        QTRY_COMPARE_WITH_TIMEOUT(connectionsOfUser(), 1, 10'000);

        // A use of the session meanwhile opens it again.
        db::TSqlQuery query;
        query.SetConnectionName(QStringLiteral("session"));
        query.SetSQL({rtl::AnsiString(kOneRow)});
        query.Open();
        QVERIFY(!query.Eof());
        QVERIFY(session.isOpen());
        QCOMPARE(connectionsOfUser(), 2);
        query.Close();

        goOn.release();
        QVERIFY(run.wait(60'000));
        QCOMPARE(run.outcome(), ReportRun::Outcome::Succeeded);
        QCOMPARE(run.rowCount(), rowCount_);
        QVERIFY(ended);
        QTRY_COMPARE_WITH_TIMEOUT(connectionsOfUser(), 1, 10'000);
    }

    // With one connection allowed and the session holding it, a run still runs: it takes the
    // session's place.
    void aRunFitsInTheSessionsPlace()
    {
        QSqlDatabase session = userConnection(QStringLiteral("session"));
        QVERIFY2(session.open(), qPrintable(session.lastError().text()));
        db::SessionSlot::MarkYieldable(session);
        QVERIFY(setLimit(1));
        ReportRun run(report(), kDialect, qr::ConnectionSettings::of(session), {});
        run.start();
        QVERIFY(run.wait(60'000));
        QCOMPARE(run.outcome(), ReportRun::Outcome::Succeeded);
        QCOMPARE(run.rowCount(), rowCount_);
    }

    // A connection refused for want of a free one is told in Portuguese, what to do included.
    void aRefusalSaysWhatHappenedAndWhatToDo()
    {
        QSqlDatabase holder = holdTheOnlySlot();
        QVERIFY(holder.isOpen());
        QSqlDatabase another = userConnection(QStringLiteral("another"));
        const QString failure = db::OpenWithinConnectTimeout(another);
        QVERIFY2(failure.contains(QStringLiteral("todas as conexões que ele aceita estão em uso")),
                 qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("aumente o limite de conexões")),
                 qPrintable(failure));
        QVERIFY2(failure.contains(QString::fromLatin1(kServerWords), Qt::CaseInsensitive),
                 qPrintable(failure));
    }

    // The run's dialog says it waits for a free connection; once one is free the run goes on and
    // reads every row.
    void theRunWaitsShowingItThenGoesOn()
    {
        QSqlDatabase holder = holdTheOnlySlot();
        QVERIFY(holder.isOpen());
        ReportRun run(report(), kDialect, settingsWaiting(60), {});
        QString told;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(window);
                if (!dialog || !dialog->labelText().contains(QStringLiteral("Aguardando conexão "
                                                                            "livre")))
                    continue;
                told = dialog->labelText();
                look.stop();
                holder.close(); // the place it held is free
            }
        });
        look.start(50);
        QCOMPARE(qr::RunProgress::run(run, QStringLiteral("Vagas"), nullptr),
                 ReportRun::Outcome::Succeeded);
        QVERIFY2(told.contains(QStringLiteral("(todas estão em uso)")), qPrintable(told));
        QCOMPARE(run.rowCount(), rowCount_);
        QVERIFY(!run.waitingForConnection());
    }

    void cancelWhileWaiting()
    {
        QSqlDatabase holder = holdTheOnlySlot();
        QVERIFY(holder.isOpen());
        std::atomic<bool> ended = false;
        QSemaphore firstRowSeen;
        QSemaphore goOn(1);
        ReportRun run(report(), kDialect, settingsWaiting(600), {});
        run.addSink(std::make_unique<HeldSink>(firstRowSeen, goOn, ended));
        run.start();
        QTRY_VERIFY_WITH_TIMEOUT(run.waitingForConnection(), 60'000);
        run.cancel();
        QVERIFY(run.wait(5'000));
        QCOMPARE(run.outcome(), ReportRun::Outcome::Cancelled);
        QVERIFY(!ended);
    }

    // A wait that passes its bound fails, saying why and for how long it waited; the sinks are
    // not ended, so no output looks complete.
    void theWaitEndsInAClearFailure()
    {
        QSqlDatabase holder = holdTheOnlySlot();
        QVERIFY(holder.isOpen());
        std::atomic<bool> ended = false;
        QSemaphore firstRowSeen;
        QSemaphore goOn(1);
        ReportRun run(report(), kDialect, settingsWaiting(2), {});
        run.addSink(std::make_unique<HeldSink>(firstRowSeen, goOn, ended));
        run.start();
        QVERIFY(run.wait(60'000));
        QCOMPARE(run.outcome(), ReportRun::Outcome::Failed);
        const QString error = run.errorMessage();
        QVERIFY2(error.contains(QStringLiteral("todas as conexões que ele aceita estão em uso")),
                 qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("esperou 2 s por uma conexão livre")),
                 qPrintable(error));
        QVERIFY(!ended);
        QCOMPARE(run.rowCount(), 0);
    }

    // A lookup's read on a connection of its own waits for a free one as a run does, and fails
    // saying why once its wait is over; a cancel is told at once.
    void anAsideReadWaitsThenFailsClearly()
    {
        QSqlDatabase holder = holdTheOnlySlot();
        QVERIFY(holder.isOpen());
        userConnection(QStringLiteral("session"));
        const auto reader = [](const QString& connection, const std::function<bool()>&) {
            db::TSqlQuery query;
            query.SetConnectionName(connection);
            query.SetSQL({rtl::AnsiString(kOneRow)});
            query.Open();
            return db::AsideRead::Rows{query.FieldDefs(), query.TakeRecords()};
        };
        QElapsedTimer clock;
        clock.start();
        const auto failed = db::AsideRead::Start(QStringLiteral("session"), reader, 2);
        QVERIFY(failed->WaitFor(60'000));
        QCOMPARE(failed->outcome(), db::AsideRead::Outcome::Failed);
        QVERIFY(clock.elapsed() >= 2'000);
        QVERIFY2(failed->ErrorMessage().contains(
                     QStringLiteral("todas as conexões que ele aceita estão em uso")),
                 qPrintable(failed->ErrorMessage()));

        const auto cancelled = db::AsideRead::Start(QStringLiteral("session"), reader, 600);
        cancelled->Cancel();
        QVERIFY(cancelled->WaitFor(5'000));
        QCOMPARE(cancelled->outcome(), db::AsideRead::Outcome::Cancelled);
    }

private:
#ifdef KSV_SLOTS_ON_POSTGRESQL
    static constexpr char kOneRow[] = "SELECT 1";
    static constexpr char kServerWords[] = "too many connections for role";

    QSqlDatabase userConnection(const QString& name)
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        connection.setDatabaseName(server_->dataSourceName());
        connection.setUserName(user_.toLower());
        connection.setPassword(password_);
        connection.setConnectOptions(db::ConnectTimeoutOption(QStringLiteral("QODBC"), 10));
        return connection;
    }

    bool makeUser()
    {
        return exec(
            QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(user_.toLower(), password_));
    }

    void dropUser()
    {
        exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                            "usename = '%1'")
                 .arg(user_.toLower()));
        exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(user_.toLower()));
    }

    // 0: no limit.
    bool setLimit(int connections)
    {
        return exec(QStringLiteral("ALTER ROLE %1 CONNECTION LIMIT %2")
                        .arg(user_.toLower())
                        .arg(connections > 0 ? connections : -1));
    }

    // The sessions the server holds for the user, those whose backend is still on its way out
    // left aside.
    int connectionsOfUser()
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = "
                                     "'%1' AND state IS NOT NULL")
                          .arg(user_.toLower()));
    }
#else
    static constexpr char kOneRow[] = "SELECT 1 FROM RDB$DATABASE";
    static constexpr char kServerWords[] = "Maximum user count exceeded";

    QSqlDatabase userConnection(const QString& name)
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        connection.setHostName(server_->hostName());
        connection.setPort(server_->port());
        connection.setDatabaseName(server_->databasePath());
        connection.setUserName(user_);
        connection.setPassword(password_);
        connection.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8;") +
                                     db::ConnectTimeoutOption(QStringLiteral("QIBASE"), 10));
        return connection;
    }

    bool makeUser()
    {
        return exec(QStringLiteral("CREATE USER %1 PASSWORD '%2' USING PLUGIN Srp")
                        .arg(user_, password_)) &&
               exec(QStringLiteral("CREATE EXCEPTION %1_FULL 'Maximum user count exceeded. "
                                   "Contact your database administrator.'")
                        .arg(user_));
    }

    void dropUser()
    {
        setLimit(0);
        exec(QStringLiteral("DROP EXCEPTION %1_FULL").arg(user_));
        exec(QStringLiteral("DROP USER %1 USING PLUGIN Srp").arg(user_));
    }

    // 0: no limit. A trigger of the user's own, so no one else's connection meets it.
    bool setLimit(int connections)
    {
        if (connections <= 0)
            return !std::exchange(triggerMade_, false) ||
                   exec(QStringLiteral("DROP TRIGGER %1_LIMIT").arg(user_));
        triggerMade_ = true;
        return exec(QStringLiteral("CREATE OR ALTER TRIGGER %1_LIMIT ON CONNECT AS BEGIN IF "
                                   "(CURRENT_USER = '%1' AND (SELECT COUNT(*) FROM "
                                   "MON$ATTACHMENTS WHERE MON$USER = '%1') > %2) THEN "
                                   "EXCEPTION %1_FULL; END")
                        .arg(user_)
                        .arg(connections));
    }

    int connectionsOfUser()
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$USER = '%1'")
                          .arg(user_));
    }
#endif

    bool exec(const QString& statement)
    {
        QSqlQuery query(admin_);
        if (query.exec(statement))
            return true;
        qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        return false;
    }

    int scalar(const QString& statement)
    {
        QSqlQuery query(admin_);
        if (!query.exec(statement) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

    static qr::ReportDefinition report()
    {
        qr::ReportDefinition definition;
        definition.title = QStringLiteral("Vagas");
        definition.queries.insert(QString::fromLatin1(kDialect), QString::fromLatin1(kRows));
        return definition;
    }

    // The user's only connection, held by the test; the session's settings then come from a
    // connection that never opens.
    QSqlDatabase holdTheOnlySlot()
    {
        if (!setLimit(1))
            return {};
        QSqlDatabase holder = userConnection(QStringLiteral("holder"));
        if (!holder.open())
            qWarning("%s", qPrintable(holder.lastError().text()));
        return holder;
    }

    qr::ConnectionSettings settingsWaiting(int seconds)
    {
        QSqlDatabase session = userConnection(QStringLiteral("session"));
        db::SessionSlot::SetFreeConnectionWait(session, seconds);
        return qr::ConnectionSettings::of(session);
    }

    std::optional<TestServer> server_;
    QSqlDatabase admin_;
    QString user_;
    QString password_;
    qint64 rowCount_ = 0;
    bool triggerMade_ = false; // Firebird's limit
};

QTEST_MAIN(TestServerSlots)
#include "tst_serverslots.moc"
