// The server stopped while the screen is open, then started again: the company lookup and a report
// run fail with a message the user can read, and the next try after the restart works on the same
// screen of the same host, with the filter chosen before the fault. Also a run whose server stops
// while it reads: it ends with its message and leaves no file. On Firebird (tst_serverrestart)
// and on PostgreSQL through ODBC (KSV_RESTART_ON_ODBC, tst_serverrestart_odbc).
#include "ExpenseRows.h"
#include "FaultReports.h"
#include "PrivateServer.h"
#include "ScreenDriver.h"
#include "ScreenTestEnvironment.h"

#include "gul/Dbgeral.h"
#include "vcl/TApplication.h"
#include "vcl/TForm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using Cli_ksv71400::TfrmRatDespesa;

namespace {

const QString kConnectionLost = QStringLiteral(
    "A conexão com o servidor do banco de dados foi perdida. Verifique se o servidor está no ar "
    "e tente de novo: a próxima tentativa conecta outra vez.");

#ifdef KSV_RESTART_ON_ODBC
constexpr PrivateServer::Kind kServer = PrivateServer::Kind::PostgreSql;
#else
constexpr PrivateServer::Kind kServer = PrivateServer::Kind::Firebird;
#endif
constexpr int kTimeoutSeconds = 2;

// The connection the data module reads through.
QSqlDatabase hostDatabase()
{
    const gul::TdtmDBGeral* data = Dbgeral::dtmDBGeral();
    return kServer == PrivateServer::Kind::Firebird
               ? data->dtbGeral()->Database()
               : QSqlDatabase::database(data->adcGeral()->ConnectionName(), false);
}

// The sockets on this machine connected, or connecting, to that port of the loopback from the
// client's side: the test's own (only it uses its server), one more while a run connects.
int connectionsTo(int port)
{
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    if (!tcp.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray remote =
        "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    int count = 0;
    for (const QByteArray& line : tcp.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl, local_address, rem_address, st: 01 established, 02 connecting
        if (fields.size() > 3 && fields[2] == remote && (fields[3] == "01" || fields[3] == "02"))
            ++count;
    }
    return count;
}

} // namespace

class ServerRestartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void lookupAndRunFailClearlyAndWorkAfterTheRestart();
    void aRunCutOffByTheServersStopFailsAndTheNextOneWorks();
    void aRunOnAServerThatAnswersNothingIsCancelledAtOnce();
    void anActivationOnAServerThatAnswersNothingEndsInTime();
    void aLookupOnAServerThatAnswersNothingIsCancelledAtOnce();
    void aLookupOnAServerThatAnswersNothingEndsInTime();
    void theFirstRunAfterARestartReconnectsAndCompletes_data();
    void theFirstRunAfterARestartReconnectsAndCompletes();
    void theConnectionCheckOnAServerThatAnswersNothingEndsInTime();

private:
    QString output(const char* name) const { return files_.filePath(QString::fromLatin1(name)); }
    QStringList messages() { return environment_.messages().texts(); }
    QStringList takeMessages()
    {
        const QStringList texts = messages();
        environment_.messages().clear();
        return texts;
    }

    // The expense rows, added to the server's database (which outlives each test) once.
    QString addExpenseRowsOnce(int rows);
    // Once the run's dialog shows rows read, `act` runs with it, from the dialog's loop.
    static void whenRowsRead(QTimer& watcher, const std::function<void(QProgressDialog&)>& act);
    // Once the run's dialog shows, whatever it says.
    static void whenRunShows(QTimer& watcher, const std::function<void(QProgressDialog&)>& act);
    // The check of the host's connection (TIBDatabase or TADOConnection) on the stopped server.
    template <typename Connection>
    void checkTheConnectionOfAServerThatAnswersNothing(Connection& connection);
    // True once the dialog told its figures twice over with the same rows read (within 10 s).
    static bool rowsStopComing(const QProgressDialog& progress);

    std::unique_ptr<PrivateServer> server_;
    bool expenseRowsAdded_ = false; // to the server's database, which outlives each test
    ScreenTestEnvironment environment_;
    QTemporaryDir files_;
};

void ServerRestartTest::initTestCase()
{
    if (!PrivateServer::isInstalled(kServer))
        QSKIP("The database server is not installed");
    server_ = std::make_unique<PrivateServer>(kServer);
    QCOMPARE(server_->start(), QString());
    QVERIFY(files_.isValid());
}

void ServerRestartTest::init()
{
    QCOMPARE(environment_.start(), QString());
    // The host's own connection, as it makes it from its settings file; a server that answers
    // nothing costs a connection 2 s.
    gul::DatabaseSettings settings = server_->settings();
    settings.connectTimeoutSeconds = kTimeoutSeconds;
    Dbgeral::dtmDBGeral()->Connect(settings, server_->password());
}

void ServerRestartTest::cleanup()
{
    environment_.stop();
    // A test that failed half-way leaves the server down, or stopped.
    QCOMPARE(server_->resume(), QString());
    QCOMPARE(server_->startAgain(), QString());
}

void ServerRestartTest::cleanupTestCase()
{
    server_.reset();
}

QString ServerRestartTest::addExpenseRowsOnce(int rows)
{
    if (expenseRowsAdded_)
        return {};
    expenseRowsAdded_ = true;
    return addExpenseRows(hostDatabase(), rows);
}

void ServerRestartTest::whenRowsRead(QTimer& watcher,
                                     const std::function<void(QProgressDialog&)>& act)
{
    QObject::connect(&watcher, &QTimer::timeout, [&watcher, act] {
        QProgressDialog* progress = ScreenDriver::runProgress();
        if (!progress || ScreenDriver::rowsShown(*progress) <= 0)
            return;
        watcher.stop();
        act(*progress);
    });
    watcher.start(5);
}

void ServerRestartTest::whenRunShows(QTimer& watcher,
                                     const std::function<void(QProgressDialog&)>& act)
{
    QObject::connect(&watcher, &QTimer::timeout, [&watcher, act] {
        QProgressDialog* progress = ScreenDriver::runProgress();
        if (!progress || !progress->isVisible())
            return;
        watcher.stop();
        act(*progress);
    });
    watcher.start(5);
}

bool ServerRestartTest::rowsStopComing(const QProgressDialog& progress)
{
    qint64 rows = ScreenDriver::rowsShown(progress);
    QString told = progress.labelText();
    int toldAgain = 0;
    return QTest::qWaitFor(
        [&] {
            if (progress.labelText() == told)
                return false;
            told = progress.labelText();
            const qint64 now = ScreenDriver::rowsShown(progress);
            toldAgain = now == rows ? toldAgain + 1 : 0;
            rows = now;
            return toldAgain >= 2;
        },
        10000);
}

void ServerRestartTest::lookupAndRunFailClearlyAndWorkAfterTheRestart()
{
    QVERIFY(faultreports::writeCompanyReport(environment_.reportDirectory()));
    TfrmRatDespesa* screen = environment_.open();
    QVERIFY(screen);
    ScreenDriver driver(*screen);
    driver.typeDates();
    driver.chooseCompanyList();
    const QStringList twoOfFive{QStringLiteral("02"), QStringLiteral("04")};
    QCOMPARE(driver.lookUpCompanies(twoOfFive).rows.size(), 5);
    driver.exportTo(screen->btnCsv, output("antes.csv"));
    QCOMPARE(messages(), QStringList());
    QCOMPARE(ScreenDriver::firstColumn(output("antes.csv")), twoOfFive);

    QCOMPARE(server_->stop(), QString());

    // The screen's connection was open: the failure shows it lost, and the user is told so.
    const ScreenDriver::Lookup lost = driver.lookUpCompanies({QStringLiteral("01")});
    QVERIFY(!lost.offered);
    QVERIFY2(lost.milliseconds < 10000, qPrintable(QString::number(lost.milliseconds)));
    QCOMPARE(takeMessages(), QStringList{kConnectionLost});
    // A run opens a connection of its own, which the server refuses; so does the lookup's next
    // try to connect again.
    const QString refused = QStringLiteral("Não foi possível conectar ao banco de dados %1: ")
                                .arg(server_->settings().database);
    const qint64 failedRun = driver.exportTo(screen->btnCsv, output("fora.csv"));
    QVERIFY2(failedRun < 10000, qPrintable(QString::number(failedRun)));
    QVERIFY(!QFile::exists(output("fora.csv")));
    QStringList told = takeMessages();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(refused), qPrintable(told.first()));
    QVERIFY(!driver.lookUpCompanies({QStringLiteral("01")}).offered);
    told = takeMessages();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(refused), qPrintable(told.first()));

    QCOMPARE(server_->startAgain(), QString());

    // The filter chosen before the fault is the one the run applies.
    driver.exportTo(screen->btnCsv, output("depois.csv"));
    QCOMPARE(messages(), QStringList());
    QCOMPARE(ScreenDriver::firstColumn(output("depois.csv")), twoOfFive);
    const ScreenDriver::Lookup back = driver.lookUpCompanies({QStringLiteral("01")});
    QCOMPARE(messages(), QStringList());
    QCOMPARE(back.rows.size(), 5);
}

void ServerRestartTest::aRunCutOffByTheServersStopFailsAndTheNextOneWorks()
{
    QVERIFY(faultreports::installModuleAndEndlessReports(environment_.reportDirectory()));
    const int rows = faultRowCount(3000);
    QCOMPARE(addExpenseRowsOnce(rows), QString());
    TfrmRatDespesa* screen = environment_.open();
    QVERIFY(screen);
    ScreenDriver driver(*screen);
    driver.typeDates();
    QVERIFY(screen->ChosenReport());
    const QString moduleReport = screen->ChosenReport()->title;
    QVERIFY(driver.chooseReport(faultreports::kEndlessReport));

    // The server goes once the run, which reads without end, has read its first rows.
    QString stopError = QStringLiteral("never stopped");
    QTimer watcher;
    whenRowsRead(watcher, [&](QProgressDialog&) { stopError = server_->stop(); });
    const qint64 cutOff = driver.exportTo(screen->btnPdf, output("cortado.pdf"));
    watcher.stop();
    QCOMPARE(stopError, QString());
    QVERIFY2(cutOff < 20000, qPrintable(QString::number(cutOff)));
    QVERIFY(!QFile::exists(output("cortado.pdf")));
    QVERIFY(!ScreenDriver::runProgress());
    const QStringList told = takeMessages();
    QCOMPARE(told.size(), 1);
    // What went wrong in Portuguese, the server's own words after it. psqlODBC reads a cursor a
    // block at a time, each block a statement of its own: the stop may meet a statement rather
    // than a read.
    const bool readFailed =
        told.first().startsWith(QStringLiteral("Não foi possível ler o resultado da consulta: "));
    const bool blockFailed =
        kServer == PrivateServer::Kind::PostgreSql &&
        told.first().startsWith(QStringLiteral("Não foi possível executar a consulta: "));
    QVERIFY2(readFailed || blockFailed, qPrintable(told.first()));

    QCOMPARE(server_->startAgain(), QString());
    QVERIFY(driver.chooseReport(moduleReport));
    driver.exportTo(screen->btnCsv, output("inteiro.csv"));
    QCOMPARE(messages(), QStringList());
    QCOMPARE(ScreenDriver::firstColumn(output("inteiro.csv")).size(), rows);
}

// The server stops answering (SIGSTOP, as on a network cut) while a run reads: the dialog comes
// to say that the run waits on the server, Cancelar gives the window back at once, no file is
// left, and once the server answers again the next run of the same screen works.
void ServerRestartTest::aRunOnAServerThatAnswersNothingIsCancelledAtOnce()
{
    QVERIFY(faultreports::installModuleAndEndlessReports(environment_.reportDirectory()));
    const int rows = faultRowCount(3000);
    QCOMPARE(addExpenseRowsOnce(rows), QString());
    TfrmRatDespesa* screen = environment_.open();
    QVERIFY(screen);
    ScreenDriver driver(*screen);
    driver.typeDates();
    QVERIFY(screen->ChosenReport());
    const QString moduleReport = screen->ChosenReport()->title;
    QVERIFY(driver.chooseReport(faultreports::kEndlessReport));

    QString pauseError = QStringLiteral("never paused");
    bool waitingTold = false;
    QElapsedTimer sinceCancel;
    QTimer watcher;
    whenRowsRead(watcher, [&](QProgressDialog& progress) {
        pauseError = server_->pause();
        // The rows the client had fetched before the pause are read by now: the dialog told its
        // time twice more with no new thousand rows, and the run waits on the server, which it
        // comes to say.
        QVERIFY(rowsStopComing(progress));
        waitingTold = QTest::qWaitFor(
            [&] {
                return progress.labelText().contains(
                    QStringLiteral("\nAguardando o servidor do banco de dados há 0:0"));
            },
            20000);
        auto* cancel = progress.findChild<QPushButton*>();
        QVERIFY(cancel);
        sinceCancel.start();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    driver.exportTo(screen->btnCsv, output("parado.csv"));
    const qint64 afterCancel = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
    watcher.stop();
    const QString resumeError = server_->resume();
    QCOMPARE(pauseError, QString());
    QCOMPARE(resumeError, QString());
    QVERIFY(waitingTold);
    // The cut after 100 ms, a busy machine under the sanitizers.
    QVERIFY2(afterCancel >= 0 && afterCancel < 500, qPrintable(QString::number(afterCancel)));
    qInfo("Cancelar on a server that answers nothing: %lld ms", afterCancel);
    QVERIFY(!QFile::exists(output("parado.csv")));
    QVERIFY(!ScreenDriver::runProgress());
    QCOMPARE(takeMessages(), QStringList());

    QVERIFY(driver.chooseReport(moduleReport));
    driver.exportTo(screen->btnCsv, output("retomado.csv"));
    QCOMPARE(messages(), QStringList());
    QCOMPARE(ScreenDriver::firstColumn(output("retomado.csv")).size(), rows);
}

// The server stops answering (SIGSTOP) while the user is in another window; back on the screen,
// its activation reads the operator's companies from a server that answers nothing: the window is
// held no longer than the connect timeout (the read cancelled, its connection cut), the user is
// told, and the screen goes on: a run meets the same timeout on its own connection, Cancelar on a
// run still connecting returns at once, and once the server answers again the screen reads the
// companies and runs as before.
void ServerRestartTest::anActivationOnAServerThatAnswersNothingEndsInTime()
{
    // The timeout, the cancel's own wait (100 ms), a busy machine.
    constexpr qint64 kBoundMs = kTimeoutSeconds * 1000 + 1500;
    QVERIFY(faultreports::writeCompanyReport(environment_.reportDirectory()));
    TfrmRatDespesa* screen = environment_.open();
    QVERIFY(screen);
    ScreenDriver driver(*screen);
    driver.typeDates();
    // "Todas": the run lists the operator's companies, as the activation read them.
    driver.exportTo(screen->btnCsv, output("ativacao-antes.csv"));
    QCOMPARE(messages(), QStringList());
    const QStringList companies = ScreenDriver::firstColumn(output("ativacao-antes.csv"));
    QVERIFY(!companies.isEmpty());

    QMdiArea* area = vcl::Application()->MdiArea();
    vcl::TForm* other = nullptr;
    vcl::Application()->CreateForm(other);
    other->SetFormStyle(vcl::fsMDIChild);
    other->Show();
    area->setActiveSubWindow(other->MdiChildWindow());
    QCOMPARE(area->activeSubWindow(), other->MdiChildWindow());

    QCOMPARE(server_->pause(), QString());
    QElapsedTimer clock;
    clock.start();
    area->setActiveSubWindow(screen->MdiChildWindow());
    const qint64 activation = clock.elapsed();
    const QStringList toldOnActivation = takeMessages();
    const qint64 run = driver.exportTo(screen->btnCsv, output("ativacao-parado.csv"));
    const QStringList toldOnRun = takeMessages();
    // Cancelar while the run still waits for its connection: once its socket reached the server,
    // which answers nothing, so that the run waits there up to the connect timeout.
    const int port = server_->port();
    const int connectionsBefore = connectionsTo(port);
    QVERIFY(connectionsBefore >= 0);
    QElapsedTimer sinceCancel;
    QTimer watcher;
    whenRunShows(watcher, [&](QProgressDialog& progress) {
        QVERIFY(QTest::qWaitFor([&] { return connectionsTo(port) > connectionsBefore; }, 1500));
        auto* cancel = progress.findChild<QPushButton*>();
        QVERIFY(cancel);
        sinceCancel.start();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    driver.exportTo(screen->btnCsv, output("ativacao-cancelado.csv"));
    const qint64 afterCancel = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
    watcher.stop();
    const QStringList toldOnCancel = takeMessages();
    QCOMPARE(server_->resume(), QString());

    qInfo("activation on a server that answers nothing: %lld ms; a run: %lld ms", activation, run);
    QVERIFY2(activation >= kTimeoutSeconds * 1000 - 100 && activation < kBoundMs,
             qPrintable(QString::number(activation)));
    QCOMPARE(toldOnActivation.size(), 1);
    // The session's connection gave its place to the run before, so the activation connects
    // again first: told as that connection, not as the read.
    QVERIFY2((toldOnActivation.first().startsWith(
                  QStringLiteral("Não foi possível ler as empresas do operador ")) ||
              toldOnActivation.first().startsWith(
                  QStringLiteral("Não foi possível conectar ao banco de dados "))) &&
                 toldOnActivation.first().contains(QStringLiteral(
                     ": o servidor do banco de dados não respondeu em 2 s. Detalhe: ")),
             qPrintable(toldOnActivation.first()));
    QVERIFY2(run < kBoundMs, qPrintable(QString::number(run)));
    QCOMPARE(toldOnRun.size(), 1);
    QVERIFY2(toldOnRun.first().startsWith(
                 QStringLiteral("Não foi possível conectar ao banco de dados %1: o servidor do "
                                "banco de dados não respondeu em 2 s. Detalhe: ")
                     .arg(server_->settings().database)),
             qPrintable(toldOnRun.first()));
    QVERIFY(!QFile::exists(output("ativacao-parado.csv")));
    qInfo("Cancelar on a run still connecting: %lld ms", afterCancel);
    QVERIFY2(afterCancel >= 0 && afterCancel < 1000, qPrintable(QString::number(afterCancel)));
    QCOMPARE(toldOnCancel, QStringList());
    QVERIFY(!QFile::exists(output("ativacao-cancelado.csv")));

    // Away and back with the server answering: the companies read again, the run as before.
    area->setActiveSubWindow(other->MdiChildWindow());
    area->setActiveSubWindow(screen->MdiChildWindow());
    QCOMPARE(messages(), QStringList());
    driver.exportTo(screen->btnCsv, output("ativacao-retomado.csv"));
    QCOMPARE(messages(), QStringList());
    QCOMPARE(ScreenDriver::firstColumn(output("ativacao-retomado.csv")), companies);
    vcl::Application()->FreeForm(other);
}

// The server stops answering (SIGSTOP) before a company lookup: the lookup reads on a connection
// of its own, so the window goes on; past a second it shows its progress, whose Cancelar gives
// the window back within a second with no lookup shown and no message; once the server answers
// again the next lookup of the same screen offers the companies.
void ServerRestartTest::aLookupOnAServerThatAnswersNothingIsCancelledAtOnce()
{
    TfrmRatDespesa* screen = environment_.open();
    QVERIFY(screen);
    ScreenDriver driver(*screen);
    driver.chooseCompanyList();
    QCOMPARE(driver.lookUpCompanies({}).rows.size(), 5);

    QElapsedTimer sinceClick;
    qint64 shownAfter = -1;
    QElapsedTimer sinceCancel;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, [&] {
        QProgressDialog* progress = ScreenDriver::lookupProgress();
        if (!progress || shownAfter >= 0)
            return;
        shownAfter = sinceClick.elapsed();
        sinceCancel.start();
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    QCOMPARE(server_->pause(), QString());
    watcher.start(5);
    sinceClick.start();
    const ScreenDriver::Lookup stopped = driver.lookUpCompanies({QStringLiteral("01")});
    const qint64 afterCancel = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
    watcher.stop();
    // At once, before the screen's activation reads the operator's companies again.
    QCOMPARE(server_->resume(), QString());
    QVERIFY(!stopped.offered);
    QVERIFY2(shownAfter >= 900, qPrintable(QString::number(shownAfter)));
    QVERIFY2(afterCancel >= 0 && afterCancel < 1000, qPrintable(QString::number(afterCancel)));
    qInfo("a lookup's Cancelar on a server that answers nothing: %lld ms", afterCancel);
    QVERIFY(!ScreenDriver::lookupProgress());
    QCOMPARE(takeMessages(), QStringList());

    const ScreenDriver::Lookup back = driver.lookUpCompanies({QStringLiteral("01")});
    QCOMPARE(takeMessages(), QStringList());
    QCOMPARE(back.rows.size(), 5);
}

// The server stops answering (SIGSTOP) before a company lookup nobody cancels: the lookup's own
// connection waits no longer than the connect timeout, the user is told so, and the window's
// thread does not then wait on the host's connection as long again; once the server answers,
// the next lookup offers the companies.
void ServerRestartTest::aLookupOnAServerThatAnswersNothingEndsInTime()
{
    // The timeout, a busy machine.
    constexpr qint64 kBoundMs = kTimeoutSeconds * 1000 + 1500;
    TfrmRatDespesa* screen = environment_.open();
    QVERIFY(screen);
    ScreenDriver driver(*screen);
    driver.chooseCompanyList();
    QCOMPARE(driver.lookUpCompanies({}).rows.size(), 5);

    QCOMPARE(server_->pause(), QString());
    const ScreenDriver::Lookup stopped = driver.lookUpCompanies({QStringLiteral("01")});
    const QStringList told = takeMessages();
    QCOMPARE(server_->resume(), QString());
    qInfo("a lookup on a server that answers nothing: %lld ms", stopped.milliseconds);
    QVERIFY(!stopped.offered);
    QVERIFY2(stopped.milliseconds >= kTimeoutSeconds * 1000 - 100 &&
                 stopped.milliseconds < kBoundMs,
             qPrintable(QString::number(stopped.milliseconds)));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(
                 QStringLiteral("Não foi possível conectar ao banco de dados %1: o servidor do "
                                "banco de dados não respondeu em 2 s. Detalhe: ")
                     .arg(server_->settings().database)),
             qPrintable(told.first()));

    const ScreenDriver::Lookup back = driver.lookUpCompanies({QStringLiteral("01")});
    QCOMPARE(takeMessages(), QStringList());
    QCOMPARE(back.rows.size(), 5);
}

// The server restarted while the screen is open and nothing used it meanwhile: the host's
// connection is gone without anyone having seen it. Back on the screen from another window, its
// activation reads on that connection: it connects again by itself before its first row, with no
// message; the next run and lookup work as before. With no activation, the run does too.
void ServerRestartTest::theFirstRunAfterARestartReconnectsAndCompletes_data()
{
    QTest::addColumn<bool>("activation");
    QTest::newRow("back on the screen, then a run") << true;
    QTest::newRow("a run") << false;
}

void ServerRestartTest::theFirstRunAfterARestartReconnectsAndCompletes()
{
    QFETCH(bool, activation);
    QVERIFY(faultreports::writeCompanyReport(environment_.reportDirectory()));
    TfrmRatDespesa* screen = environment_.open();
    QVERIFY(screen);
    ScreenDriver driver(*screen);
    driver.typeDates();
    driver.chooseCompanyList();
    const QStringList twoOfFive{QStringLiteral("02"), QStringLiteral("04")};
    QCOMPARE(driver.lookUpCompanies(twoOfFive).rows.size(), 5);
    driver.exportTo(screen->btnCsv, output("antes-do-reinicio.csv"));
    QCOMPARE(takeMessages(), QStringList());

    QMdiArea* area = vcl::Application()->MdiArea();
    vcl::TForm* other = nullptr;
    vcl::Application()->CreateForm(other);
    other->SetFormStyle(vcl::fsMDIChild);
    other->Show();
    area->setActiveSubWindow(screen->MdiChildWindow());
    const auto freeOther = qScopeGuard([other] { vcl::Application()->FreeForm(other); });

    QCOMPARE(server_->stop(), QString());
    QCOMPARE(server_->startAgain(), QString());

    if (activation) {
        area->setActiveSubWindow(other->MdiChildWindow());
        area->setActiveSubWindow(screen->MdiChildWindow());
        QCOMPARE(takeMessages(), QStringList());
    }
    driver.exportTo(screen->btnCsv, output("depois-do-reinicio.csv"));
    QCOMPARE(takeMessages(), QStringList());
    QCOMPARE(ScreenDriver::firstColumn(output("depois-do-reinicio.csv")), twoOfFive);
    QCOMPARE(driver.lookUpCompanies({QStringLiteral("01")}).rows.size(), 5);
    QCOMPARE(takeMessages(), QStringList());
}

// What a statement that failed on the host's connection asks next: whether the connection is
// lost. On a server that answers nothing (SIGSTOP) that question ends within the connect
// timeout, the connection is taken as lost and cut, with the words the user reads; once the
// server answers, the connection opens again and serves.
void ServerRestartTest::theConnectionCheckOnAServerThatAnswersNothingEndsInTime()
{
    if constexpr (kServer == PrivateServer::Kind::Firebird)
        checkTheConnectionOfAServerThatAnswersNothing(*Dbgeral::dtmDBGeral()->dtbGeral());
    else
        checkTheConnectionOfAServerThatAnswersNothing(*Dbgeral::dtmDBGeral()->adcGeral());
}

template <typename Connection>
void ServerRestartTest::checkTheConnectionOfAServerThatAnswersNothing(Connection& connection)
{
    // The timeout, the cancel's own wait (100 ms), a busy machine.
    constexpr qint64 kBoundMs = kTimeoutSeconds * 1000 + 1500;
    QVERIFY(connection.Connected());
    QVERIFY(!connection.CloseIfLost());

    QCOMPARE(server_->pause(), QString());
    QElapsedTimer clock;
    clock.start();
    const bool lost = connection.CloseIfLost();
    const qint64 took = clock.elapsed();
    QCOMPARE(server_->resume(), QString());
    qInfo("the connection check on a server that answers nothing: %lld ms", took);
    QVERIFY(lost);
    QVERIFY2(took >= kTimeoutSeconds * 1000 - 100 && took < kBoundMs,
             qPrintable(QString::number(took)));
    QCOMPARE(
        connection.LostMessage(),
        QStringLiteral("O servidor do banco de dados não respondeu em 2 s, e a conexão com ele "
                       "foi fechada. Verifique se o servidor está no ar e tente de novo: a "
                       "próxima tentativa conecta outra vez."));
    QVERIFY(connection.Connected());
    QVERIFY(!hostDatabase().isOpen());

    connection.Reconnect();
    QVERIFY(hostDatabase().isOpen());
    QVERIFY(!connection.CloseIfLost());
}

QTEST_MAIN(ServerRestartTest)
#include "tst_serverrestart.moc"
