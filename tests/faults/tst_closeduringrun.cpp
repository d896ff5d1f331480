// The screen's window closed while a report run is under way: the MDI child by its own close, and
// the whole host window, which unloads the module and frees the screen; the host window also
// while a lookup waits for its rows. Each run is of the report that reads without end, closed
// once it told rows read. No crash, the run's or the read's thread ends, no file is left behind,
// and (under the sanitizers) nothing leaks.
#include "FaultReports.h"
#include "HostWindow.h"
#include "ScreenDriver.h"
#include "ScreenTestEnvironment.h"

#include "frm/ReportDirectory.h"
#include "rtl/PackageLoader.h"
#include "vcl/TApplication.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

using Cli_ksv71400::TfrmRatDespesa;

namespace {

// Runs `step` once, from the event loops of the run or of a lookup's wait, as soon as `shows`.
class OnceShown {
public:
    OnceShown(std::function<bool()> shows, std::function<void()> step)
        : shows_(std::move(shows)), step_(std::move(step))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (done_ || !shows_())
                return;
            done_ = true;
            step_();
        });
        timer_.start(5);
    }
    bool done() const { return done_; }

private:
    std::function<bool()> shows_;
    std::function<void()> step_;
    QTimer timer_;
    bool done_ = false;
};

// The rows the run's dialog tells read; -1 while it shows none.
qint64 rowsToldRead()
{
    const QProgressDialog* progress = ScreenDriver::runProgress();
    return progress ? ScreenDriver::rowsShown(*progress) : -1;
}

bool runProgressShown()
{
    return rowsToldRead() > 0;
}

bool lookupProgressShown()
{
    return ScreenDriver::lookupProgress() != nullptr;
}

const QString kLocker = QStringLiteral("locker");

// Another connection holds the file's exclusive lock, as a writer may.
void holdLock(const QString& file)
{
    QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kLocker);
    locker.setDatabaseName(file);
    if (!locker.open() || !QSqlQuery(locker).exec(QStringLiteral("BEGIN EXCLUSIVE")))
        qWarning("the lock was not taken: %s", qPrintable(locker.lastError().text()));
}

void releaseLock()
{
    if (!QSqlDatabase::contains(kLocker))
        return;
    {
        QSqlDatabase locker = QSqlDatabase::database(kLocker);
        QSqlQuery(locker).exec(QStringLiteral("ROLLBACK"));
        locker.close();
    }
    QSqlDatabase::removeDatabase(kLocker);
}

// Threads of this process whose name starts with `name`, as the kernel keeps it.
int threadsNamed(const QByteArray& name)
{
    int alive = 0;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(name))
            ++alive;
    }
    return alive;
}

// The report runs' threads still alive in this process.
int runThreads()
{
    return threadsNamed("ksv-report-run");
}

} // namespace

class CloseDuringRunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void closingTheScreenDuringARun_data();
    void closingTheScreenDuringARun();
    // Last: the host's closing quits the application's event loops, as it does in ksv-host.
    void closingTheHostWindowDuringARun_data();
    void closingTheHostWindowDuringARun();

private:
    QTemporaryDir files_;
};

void CloseDuringRunTest::initTestCase()
{
    QVERIFY(files_.isValid());
}

void CloseDuringRunTest::closingTheScreenDuringARun_data()
{
    QTest::addColumn<bool>("byItsWindow");
    QTest::newRow("its MDI window closed") << true;
    QTest::newRow("the screen's Close") << false;
}

void CloseDuringRunTest::closingTheScreenDuringARun()
{
    QFETCH(bool, byItsWindow);
    ScreenTestEnvironment environment;
    QCOMPARE(environment.start(), QString());
    QVERIFY(faultreports::installEndlessReport(environment.reportDirectory()));
    TfrmRatDespesa* screen = environment.open();
    QVERIFY(screen);
    ScreenDriver driver(*screen);
    driver.typeDates();
    const QString typedStart = screen->depDtVenIni->Text().toUnicode();

    // The screen hides; the run's dialog stays and the run reads on, so it can still be seen
    // going and be cancelled.
    qint64 rowsAtClose = -1;
    int threadsInRun = -1;
    bool progressStayed = false;
    const OnceShown close(runProgressShown, [&] {
        rowsAtClose = rowsToldRead();
        threadsInRun = runThreads();
        if (byItsWindow)
            screen->Window()->close();
        else
            screen->Close();
        progressStayed = ScreenDriver::runProgress() != nullptr;
    });
    qint64 rowsAtCancel = -1;
    const OnceShown cancel([&] { return close.done() && rowsToldRead() > rowsAtClose; },
                           [&] {
                               rowsAtCancel = rowsToldRead();
                               QTest::mouseClick(
                                   ScreenDriver::runProgress()->findChild<QPushButton*>(),
                                   Qt::LeftButton);
                           });
    const QString path = files_.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
    driver.exportTo(screen->btnPdf, path);
    QVERIFY(close.done());
    QVERIFY(cancel.done());
    qInfo("closed at %lld rows read, cancelled at %lld", rowsAtClose, rowsAtCancel);
    QVERIFY(!screen->Window()->isVisible());
    QVERIFY(progressStayed);
    QCOMPARE(threadsInRun, 1);
    // The run's thread has told it finished; it leaves the process right after.
    QTRY_COMPARE_WITH_TIMEOUT(runThreads(), 0, 3000);
    QCOMPARE(environment.messages().texts(), QStringList());
    QVERIFY(!QFile::exists(path));

    // Opened again, it is the same screen with the filter as it was left.
    using Entry = void (*)();
    reinterpret_cast<Entry>(
        rtl::PackageLoader::instance().entry(QStringLiteral("PKG_KSV71400"), "IniProc"))();
    QCOMPARE(Cli_ksv71400::frmRatDespesa, screen);
    QVERIFY(screen->Window()->isVisible());
    QCOMPARE(screen->depDtVenIni->Text().toUnicode(), typedStart);
}

void CloseDuringRunTest::closingTheHostWindowDuringARun_data()
{
    QTest::addColumn<bool>("duringLookup");
    QTest::newRow("a report run") << false;
    // The file locked by another connection, so that the lookup waits past its progress's delay.
    QTest::newRow("a lookup's read") << true;
}

void CloseDuringRunTest::closingTheHostWindowDuringARun()
{
    QFETCH(bool, duringLookup);
    auto& loader = rtl::PackageLoader::instance();
    loader.load(QStringLiteral("_frm"));
    {
        testsupport::SqliteTestDatabase database;
        QVERIFY(database.isValid());
        gul::TdtmDBGeral dataModule;
        gul::DatabaseSettings settings;
        settings.database = database.filePath();
        dataModule.Connect(settings, QString());
        Gulvira::SetSignedIn({rtl::AnsiString("ANA"), rtl::AnsiString("0001"), false});
        QTemporaryDir reports;
        QVERIFY(faultreports::installEndlessReport(reports.path()));
        frm::SetReportDirectory(reports.path());
        auto recorder = std::make_unique<vcl::RecordingPresenter>();
        const vcl::RecordingPresenter* messages = recorder.get();
        vcl::Application()->SetPresenter(std::move(recorder));
        QGuiApplication::setQuitOnLastWindowClosed(false);
        {
            HostWindow window;
            vcl::Application()->SetMdiArea(window.mdiArea());
            window.show();
            window.openModule(QStringLiteral("PKG_KSV71400"));
            TfrmRatDespesa* screen = Cli_ksv71400::frmRatDespesa;
            QVERIFY(screen);
            QVERIFY(QTest::qWaitForWindowActive(screen->Window()));
            ScreenDriver driver(*screen);
            driver.typeDates();

            // As in ksv-host: the click comes from QApplication::exec's loop, and the window is
            // closed from within the run's or the lookup's.
            const QString path = files_.filePath(QStringLiteral("host.pdf"));
            if (duringLookup) {
                driver.chooseCompanyList();
                holdLock(database.filePath());
            }
            QEventLoop mainLoop;
            bool clickReturned = false;
            QTimer::singleShot(0, &mainLoop, [&] {
                if (duringLookup)
                    QVERIFY(!driver.lookUpCompanies({QStringLiteral("01")}).offered);
                else
                    driver.exportTo(screen->btnPdf, path);
                clickReturned = true;
            });
            const auto closeWindow = [&] {
                window.close();
                releaseLock();
            };
            const OnceShown closeInRun(runProgressShown, [&] {
                if (!duringLookup)
                    closeWindow();
            });
            const OnceShown closeInLookup(lookupProgressShown, [&] {
                if (duringLookup)
                    closeWindow();
            });
            QTimer closed;
            QObject::connect(&closed, &QTimer::timeout, &mainLoop, [&] {
                if (!window.isVisible())
                    mainLoop.quit();
            });
            closed.start(10);
            QTimer::singleShot(30000, &mainLoop, &QEventLoop::quit);
            mainLoop.exec();

            QVERIFY(duringLookup ? closeInLookup.done() : closeInRun.done());
            QVERIFY(clickReturned);
            QVERIFY(!window.isVisible());
            // The module went with the window: its screen is freed.
            QCOMPARE(vcl::Application()->Forms().size(), 0);
            QTRY_COMPARE_WITH_TIMEOUT(runThreads(), 0, 3000);
            // The read's thread ends with its connection.
            QTRY_COMPARE_WITH_TIMEOUT(threadsNamed("ksv-aside-read"), 0, 3000);
            QVERIFY(!QFile::exists(path));
            QCOMPARE(messages->texts(), QStringList());
            vcl::Application()->SetMdiArea(nullptr);
        }
        QGuiApplication::setQuitOnLastWindowClosed(true);
        Gulvira::SignOut();
    }
    loader.unload(QStringLiteral("_frm"));
}

QTEST_MAIN(CloseDuringRunTest)
#include "tst_closeduringrun.moc"
