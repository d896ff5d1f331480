/*
 * Drives a prepared host frame through a scripted sign-in and checks how far the module got at
 * each stage. One set of rows is refused, and there the package must be loaded but its screen
 * never made. The other set signs in, takes the window out of the frame and opens the screen in
 * it. The sign-in state, the package loader and the application object are process-wide, so each
 * row must leave the module unloaded for the next.
 */
#include "SqliteTestDatabase.h"
#include "TestPasswords.h"

#include "HostWindow.h"
#include "OperatorAuthenticator.h"
#include "PreparedFrame.h"
#include "ScriptedSignIn.h"

#include "frm/ReportDirectory.h"
#include "gul/Gulvira.h"
#include "gul/TdtmDBGeral.h"
#include "rtl/PackageLoader.h"
#include "vcl/RecordingPresenter.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

const QString kModule = QStringLiteral("PKG_KSV71400");

// The module's screen wherever it is, or null: it exists only once IniProc has run.
QWidget* moduleScreen()
{
    // Searches all widgets, not just top-level ones, because an opened screen sits inside the host
    // window and would otherwise be missed.
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == u"frmRatDespesa")
            return widget;
    return nullptr;
}

bool anyWindowShown()
{
    // The list of top-level widgets includes hidden ones, so a frame that has been built but not
    // shown does not count.
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            return true;
    return false;
}

} // namespace

// The host's start as main runs it: the frame made and the real module file loaded through the
// run-time loader while the sign-in's password is hashed, the screen opened only once signed in.
class tst_PreparedFrame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void nothingOfTheModuleRunsUnlessTheCheckSucceeds_data();
    void nothingOfTheModuleRunsUnlessTheCheckSucceeds();
    void theScreenReadsTheOperatorTheCheckSignedIn_data();
    void theScreenReadsTheOperatorTheCheckSignedIn();

private:
    // Declared before the data module so that it is destroyed after it, since the data module is
    // attached to this database's connection.
    testsupport::SqliteTestDatabase sqlite_;
    std::unique_ptr<gul::TdtmDBGeral> dataModule_;
    QString anaPassword_;
    QString joaoPassword_;
};

void tst_PreparedFrame::initTestCase()
{
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
    anaPassword_ = testpasswords::generate();
    joaoPassword_ = testpasswords::generate();
    QVERIFY(testpasswords::storeHash(sqlite_.database(), QStringLiteral("ANA"), anaPassword_));
    QVERIFY(testpasswords::storeHash(sqlite_.database(), QStringLiteral("JOAO"), joaoPassword_));
    rtl::PackageLoader::instance().load(QStringLiteral("_frm")); // the host's own package
    vcl::Application()->SetPresenter(std::make_unique<vcl::RecordingPresenter>());
    dataModule_ = std::make_unique<gul::TdtmDBGeral>();
    dataModule_->adcGeral()->Attach(sqlite_.connectionName(), gul::SqlDialect::Sqlite);
    frm::SetReportDirectory(QStringLiteral(KSV_REPORTS_DIR));
}

void tst_PreparedFrame::init()
{
    Gulvira::SignOut();
    // Runs before every data row. A module left loaded by an earlier row fails here, instead of
    // letting the next row pass on a package it did not load itself.
    QVERIFY(!rtl::PackageLoader::instance().isLoaded(kModule));
}

void tst_PreparedFrame::cleanupTestCase()
{
    Gulvira::SignOut();
    // Released by hand before the host package is unloaded. Left to the destructor, it would
    // outlive that package.
    dataModule_.reset();
    rtl::PackageLoader::instance().unload(QStringLiteral("_frm"));
}

void tst_PreparedFrame::nothingOfTheModuleRunsUnlessTheCheckSucceeds_data()
{
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("error");

    QTest::newRow("wrong password") << "ANA" << false << "0001"
                                    << "Operador ou senha inválidos.";
    // This row is given ANA's real password, so only the operator code can cause the refusal. The
    // expected text is the same as for a wrong password, so the answer does not tell which of the
    // two was wrong.
    QTest::newRow("unknown operator") << "NINGUEM" << true << "0001"
                                      << "Operador ou senha inválidos.";
    QTest::newRow("right password, a branch not hers")
        << "ANA" << true << "0009"
        << "A filial 0009 não é uma das filiais do operador (0001, 0002, 0003).";
}

void tst_PreparedFrame::nothingOfTheModuleRunsUnlessTheCheckSucceeds()
{
    QFETCH(QString, operatorCode);
    QFETCH(bool, rightPassword);
    QFETCH(QString, branch);
    QFETCH(QString, error);

    const auto& loader = rtl::PackageLoader::instance();
    // The callback takes a duration and returns at once, so a pause requested through it costs the
    // test no time.
    const OperatorAuthenticator authenticator(sqlite_.connectionName(),
                                              [](std::chrono::milliseconds) {});
    {
        // The inner block ends the frame's life before the loader is asked again below, which
        // shows that dropping an untaken frame unloads the module.
        PreparedFrame frame(kModule);
        bool loadedMeanwhile = false;
        // The callback prepares the frame during the sign-in and records whether the package was
        // loaded by then. If it were never called, the flag would stay false and the row would
        // fail. A wrong password is simply another generated one.
        const QString answer = ScriptedSignIn::run(
            authenticator, operatorCode, rightPassword ? anaPassword_ : testpasswords::generate(),
            branch, [&] {
                frame.prepare();
                loadedMeanwhile = loader.isLoaded(kModule);
            });
        QCOMPARE(answer, error);
        QVERIFY(frame.isPrepared());
        QVERIFY(loadedMeanwhile);
        QVERIFY(!anyWindowShown());
        QVERIFY(!moduleScreen()); // IniProc never ran
        QCOMPARE(Gulvira::Operador().toUnicode(), QString());
    }
    QVERIFY(!loader.isLoaded(kModule));
}

void tst_PreparedFrame::theScreenReadsTheOperatorTheCheckSignedIn_data()
{
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<bool>("branchesOpen");

    QTest::newRow("ANA, every branch") << "ANA"
                                       << "0002" << true;
    QTest::newRow("JOAO, restricted to his branch") << "JOAO"
                                                    << "0002" << false;
}

void tst_PreparedFrame::theScreenReadsTheOperatorTheCheckSignedIn()
{
    QFETCH(QString, operatorCode);
    QFETCH(QString, branch);
    QFETCH(bool, branchesOpen);

    const OperatorAuthenticator authenticator(sqlite_.connectionName());
    PreparedFrame frame(kModule);
    // Codes other than ANA get JOAO's password, so a row for a third operator would need its own
    // password stored and chosen here.
    const QString answer = ScriptedSignIn::run(
        authenticator, operatorCode, operatorCode == u"ANA" ? anaPassword_ : joaoPassword_, branch,
        [&frame] { frame.prepare(); });
    QCOMPARE(answer, QString());
    // Preparing and signing in are both done by now, yet the screen must not exist until
    // openModule is called.
    QVERIFY(!moduleScreen());

    // Ownership of the window moves from the frame to this test, which is why resetting the
    // pointer below is what ends the window.
    std::unique_ptr<HostWindow> window = frame.take();
    // The area is set before the module opens, so that the screen can be placed inside the window.
    // The ancestor check below depends on that.
    vcl::Application()->SetMdiArea(window->mdiArea());
    window->show();
    window->openModule(kModule);
    QWidget* screen = moduleScreen();
    QVERIFY(screen);
    QVERIFY(window->isAncestorOf(screen));
    // Both rows sign in to branch 0002, so the group box's enabled state differs by operator
    // alone: open for ANA, closed for JOAO.
    auto* branches = screen->findChild<QWidget*>(QStringLiteral("grbFilialRat"));
    QVERIFY(branches);
    QCOMPARE(branches->isEnabled(), branchesOpen);

    window.reset(); // unloads the module, which frees its screen
    vcl::Application()->SetMdiArea(nullptr);
    QVERIFY(!rtl::PackageLoader::instance().isLoaded(kModule));
    QVERIFY(!moduleScreen());
}

QTEST_MAIN(tst_PreparedFrame)
#include "tst_preparedframe.moc"
