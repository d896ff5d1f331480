/*
 * Checks that the idle signal comes only when the event loop has run out of work, first inside
 * this process and then through the real host program. The in-process tests record state in a slot
 * at the moment of the signal, while a shared helper runs the loop with a time limit. The last
 * test writes a configuration and a password for a separate ksv-host process and waits for it to
 * exit unaided, with and without a module open.
 */
#include "SqliteTestDatabase.h"
#include "TestPasswords.h"

#include "EventLoopIdle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Counts the paint events its widget receives.
class PaintCounter : public QObject {
public:
    // Raised by the filter below and read by the test when idle is signalled.
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Paint events are only counted. The base class returns false, so the widget still
        // receives them and paints normally.
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Runs a loop until the watch tells idle, or gives up after a while; true when it told.
bool waitForIdle(EventLoopIdle& idle)
{
    QEventLoop loop;
    bool told = false;
    // The loop is the connection's context object, so the connection ends with it and the slot
    // cannot touch these locals after the function returns.
    QObject::connect(&idle, &EventLoopIdle::idle, &loop, [&] {
        told = true;
        loop.quit();
    });
    // After ten seconds this quits the loop without setting the flag, so a watch that never
    // signals gives false instead of hanging the test.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // Started only after the connection is made, so the signal cannot be missed.
    idle.start();
    loop.exec();
    return told;
}

} // namespace

// The idle watch behind ksv-host --quit-when-idle (and the start-up benchmark), and the host
// closing by itself once started.
class tst_QuitWhenIdle : public QObject {
    Q_OBJECT

private slots:
    void idleComesOnlyAfterTheWorkPostedInTurns();
    void idleComesAfterAShownWindowIsPainted();
    void theHostOpensTheModuleAndClosesByItself_data();
    void theHostOpensTheModuleAndClosesByItself();
};

void tst_QuitWhenIdle::idleComesOnlyAfterTheWorkPostedInTurns()
{
    // Each step posts the next: the loop is never out of work until the last one.
    constexpr int kSteps = 50;
    int done = 0;
    QObject steps; // the steps still posted go with it
    // The function captures itself by reference in order to post itself again. Run 1 raises the
    // count to 1 and posts run 2; run 50 raises it to 50, fails the comparison and posts nothing,
    // so the chain ends at exactly kSteps.
    std::function<void()> step = [&] {
        if (++done < kSteps)
            QTimer::singleShot(0, &steps, step);
    };
    QTimer::singleShot(0, &steps, step);
    EventLoopIdle idle;
    // Minus one cannot be a real count, so it shows that the slot never ran.
    int doneAtIdle = -1;
    connect(&idle, &EventLoopIdle::idle, this, [&] { doneAtIdle = done; });
    QVERIFY(waitForIdle(idle));
    QCOMPARE(doneAtIdle, kSteps);
}

void tst_QuitWhenIdle::idleComesAfterAShownWindowIsPainted()
{
    QMainWindow window;
    PaintCounter counter;
    window.installEventFilter(&counter);
    window.resize(300, 200);
    window.show();
    EventLoopIdle idle;
    bool exposed = false;
    int paintsAtIdle = 0;
    // Both values are sampled inside the slot, so a paint arriving after the signal cannot make
    // the test pass. The window handle is tested first because it is null until a native window
    // exists.
    connect(&idle, &EventLoopIdle::idle, this, [&] {
        exposed = window.windowHandle() && window.windowHandle()->isExposed();
        paintsAtIdle = counter.paints;
    });
    QVERIFY(waitForIdle(idle));
    QVERIFY(exposed);
    QVERIFY(paintsAtIdle > 0);
}

void tst_QuitWhenIdle::theHostOpensTheModuleAndClosesByItself_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("the frame alone") << QStringList();
    QTest::newRow("the module's screen open")
        << QStringList{QStringLiteral("--open"), QStringLiteral("PKG_KSV71400")};
}

void tst_QuitWhenIdle::theHostOpensTheModuleAndClosesByItself()
{
    QFETCH(QStringList, extra);
    testsupport::SqliteTestDatabase sqlite;
    QVERIFY2(sqlite.isValid(), qPrintable(sqlite.errorString()));
    const QString password = testpasswords::generate();
    QVERIFY(testpasswords::storeHash(sqlite.database(), QStringLiteral("ANA"), password));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString config = folder.filePath(QStringLiteral("host.ini"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[database]\nkind=sqlite\npath=%1\n[reports]\ndirectory=%2\n")
                   .arg(sqlite.filePath(), QStringLiteral(KSV_REPORTS_DIR))
                   .toUtf8());
    // Closing flushes the text to disk before the host process starts and reads it.
    file.close();

    // Declared after the temporary folder, so the process object is destroyed before the folder
    // and its configuration are removed.
    QProcess host;
    // Starts from a copy of the current environment because setProcessEnvironment replaces the
    // whole set. The password travels here and not among the arguments, and the configuration home
    // points into the temporary folder, away from the user's own settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KSV_PASSWORD"), password);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("xdg")));
    host.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    host.start(
        QDir(qEnvironmentVariable("KSV_PACKAGE_DIR")).absoluteFilePath(QStringLiteral("ksv-host")),
        QStringList{QStringLiteral("-c"), config, QStringLiteral("--operator"),
                    QStringLiteral("ANA"), QStringLiteral("--branch"), QStringLiteral("0001"),
                    QStringLiteral("--quit-when-idle")} +
            extra);
    QVERIFY(host.waitForStarted());
    // The result is kept so that a host still running after thirty seconds is killed before the
    // failed check leaves the function.
    const bool finished = host.waitForFinished(30000);
    if (!finished)
        host.kill();
    QVERIFY2(finished, "ksv-host did not close by itself");
    // Checked before the exit code, which has meaning only when the process ended normally.
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QVERIFY2(host.exitCode() == 0, host.readAllStandardError().constData());
    QVERIFY(!host.readAllStandardError().contains(password.toUtf8()));
}

QTEST_MAIN(tst_QuitWhenIdle)
#include "tst_quitwhenidle.moc"
