// Every window within the screen: the host's frame on the real module's screen, four previews,
// then Lado a lado and Cascata, on the screen the test is given (run under a private X server
// with a window manager by with-window-manager.sh, at 1024×768 and at 150 %; on the offscreen
// platform's screen otherwise). The frame's outer edge, title bar and borders included, stays in
// the screen's available area and keeps its size; each window stands inside the frame's area.
#include "HostStatusBar.h"
#include "HostWindow.h"
#include "ScreenDriver.h"
#include "ScreenTestEnvironment.h"

#include "qr/ReportPreview.h"
#include "vcl/TApplication.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include <memory>

using Cli_ksv71400::TfrmRatDespesa;

namespace {

constexpr int kPreviews = 4;
constexpr int kRunMs = 20000;

QString describe(const QString& name, const QRect& rect)
{
    return QStringLiteral("%1 at %2,%3 %4×%5")
        .arg(name)
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

} // namespace

class FrameGeometryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void theFrameOpensWithinTheScreen();
    void fourPreviewsOpenInsideTheArea();
    void arrangingKeepsEveryWindowOnTheScreen_data();
    void arrangingKeepsEveryWindowOnTheScreen();
    void aLongStatusMessageLeavesTheFrameAsItIs();

private:
    // What stands outside where it belongs: the frame outside the screen's available area, a
    // child window outside the frame's area; empty when nothing does.
    QString outside() const;
    QString windowSizes() const;

    ScreenTestEnvironment environment_;
    std::unique_ptr<HostWindow> frame_;
    TfrmRatDespesa* screen_ = nullptr;
    QSize frameSize_;
};

void FrameGeometryTest::initTestCase()
{
    QCOMPARE(environment_.start(), QString());
    QFile definition(environment_.reportDirectory() + "/KSV714.json");
    QVERIFY(definition.open(QIODevice::WriteOnly));
    definition.write(R"({"format": 1, "code": "KSV714", "reports": [
        {"title": "Empresas do operador",
         "query": {"sqlite": "SELECT :CDEMPRESA AS LISTA"},
         "columns": [{"field": "LISTA", "label": "Empresas"}]}]})");
    definition.close();
    frame_ = std::make_unique<HostWindow>();
    vcl::Application()->SetMdiArea(frame_->mdiArea());
    frame_->showWithinScreen();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    screen_ = environment_.open();
    QVERIFY(screen_);
    qInfo("screen %s, available %s, scale %s",
          qPrintable(describe("", frame_->screen()->geometry())),
          qPrintable(describe("", frame_->screen()->availableGeometry())),
          qPrintable(qEnvironmentVariable("QT_SCALE_FACTOR", "1")));
}

void FrameGeometryTest::cleanupTestCase()
{
    if (frame_) {
        for (QMdiSubWindow* window : frame_->mdiArea()->subWindowList()) {
            if (qobject_cast<qr::ReportPreview*>(window->widget()))
                window->close();
        }
    }
    environment_.stop();
    frame_.reset();
}

void FrameGeometryTest::theFrameOpensWithinTheScreen()
{
    // The window manager frames and places the window after it shows: its answer is awaited.
    QTRY_COMPARE(outside(), QString());
    frameSize_ = frame_->size();
}

void FrameGeometryTest::fourPreviewsOpenInsideTheArea()
{
    ScreenDriver(*screen_).typeDates();
    QMdiArea& area = *frame_->mdiArea();
    for (int index = 0; index < kPreviews; ++index) {
        QTest::mouseClick(screen_->btnVisualizar, Qt::LeftButton);
        QMdiSubWindow* window = area.activeSubWindow();
        auto* preview = window ? qobject_cast<qr::ReportPreview*>(window->widget()) : nullptr;
        QVERIFY2(preview, "no preview in front");
        QVERIFY(QTest::qWaitFor([preview] { return !preview->isRunning(); }, kRunMs));
        QCOMPARE(outside(), QString());
    }
    QCOMPARE(area.subWindowList().size(), kPreviews + 1);
    QCOMPARE(frame_->size(), frameSize_);
    QTRY_COMPARE(outside(), QString());
    QCOMPARE(environment_.messages().texts(), QStringList());
}

void FrameGeometryTest::arrangingKeepsEveryWindowOnTheScreen_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Lado a lado") << "actLadoALado";
    QTest::newRow("Cascata") << "actCascata";
    QTest::newRow("Lado a lado again") << "actLadoALado";
}

void FrameGeometryTest::arrangingKeepsEveryWindowOnTheScreen()
{
    QFETCH(QString, action);
    auto* arrange = frame_->findChild<QAction*>(action);
    QVERIFY(arrange);
    arrange->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(frame_->size(), frameSize_);
    QTRY_COMPARE(outside(), QString());
    // No preview left a strip: each keeps a third of the area's height at least.
    const int least = frame_->mdiArea()->viewport()->height() / 3;
    for (const QMdiSubWindow* window : frame_->mdiArea()->subWindowList()) {
        if (qobject_cast<qr::ReportPreview*>(window->widget()))
            QVERIFY2(window->height() >= least, qPrintable(windowSizes()));
    }
}

void FrameGeometryTest::aLongStatusMessageLeavesTheFrameAsItIs()
{
    frame_->status()->ShowFileWritten(
        QStringLiteral("/home/operador/Relatórios/%1/rateio.pdf").arg(QString(200, u'x')));
    frame_->statusBar()->showMessage(
        QStringLiteral("A conexão com o servidor de banco de dados foi perdida (%1).")
            .arg(QString(300, u'y')));
    QCoreApplication::processEvents();
    QCOMPARE(frame_->size(), frameSize_);
    QTRY_COMPARE(outside(), QString());
}

QString FrameGeometryTest::outside() const
{
    QStringList found;
    const QRect available = frame_->screen()->availableGeometry();
    if (!available.contains(frame_->frameGeometry()))
        found.append(describe(QStringLiteral("the frame"), frame_->frameGeometry()) +
                     describe(QStringLiteral(" in"), available));
    const QMdiArea& area = *frame_->mdiArea();
    const QRect room = area.viewport()->rect();
    for (const QMdiSubWindow* window : area.subWindowList()) {
        if (window->isVisible() && !room.contains(window->geometry()))
            found.append(describe(window->windowTitle(), window->geometry()) +
                         describe(QStringLiteral(" in"), room));
    }
    return found.join(QStringLiteral("; "));
}

QString FrameGeometryTest::windowSizes() const
{
    QStringList sizes;
    for (const QMdiSubWindow* window : frame_->mdiArea()->subWindowList())
        sizes.append(describe(window->windowTitle(), window->geometry()));
    return sizes.join(QStringLiteral("; "));
}

QTEST_MAIN(FrameGeometryTest)
#include "tst_framegeometry.moc"
