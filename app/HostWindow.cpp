#include "HostWindow.h"

#include "HostStatusBar.h"
#include "WindowMenu.h"

#include "gul/TBtnPesquisa.h"
#include "ksv/Sobre.h"
#include "rtl/Exception.h"
#include "vcl/MdiPlacement.h"
#include "vcl/TApplication.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace {

// The level of QApplication::exec's own loop; a level above it is a screen's work that waits in
// a loop of its own (a report run's progress, a modal dialog).
constexpr int kMainLoopLevel = 1;
// How often a closing that had to wait for such work tries again.
constexpr int kCloseRetryMs = 20;
// The frame's size where the screen has room for it.
constexpr QSize kUsualSize(1024, 720);
// What a window manager adds around a window: its borders and title bar.
constexpr QSize kWindowManagerFrame(16, 48);

} // namespace

HostWindow::HostWindow(QWidget* parent)
    : QMainWindow(parent), area_(new QMdiArea(this)), status_(new HostStatusBar(this))
{
    setWindowTitle(title());
    area_->setObjectName(QStringLiteral("mdiArea"));
    new vcl::MdiPlacement(*area_); // owned by the area
    setCentralWidget(area_);
    setStatusBar(status_);
    buildMenus();
    connect(area_, &QMdiArea::subWindowActivated, this, &HostWindow::watchScreen);
    if (vcl::TApplication* application = vcl::Application()) {
        connect(application, &vcl::TApplication::FileWritten, status_,
                &HostStatusBar::ShowFileWritten);
        connect(application, &vcl::TApplication::ExportCancelled, status_,
                &HostStatusBar::ShowExportCancelled);
        connect(application, &vcl::TApplication::RunStarted, status_, &HostStatusBar::ShowReady);
    }
    resize(kUsualSize);
}

HostWindow::~HostWindow()
{
    // The frame's own slots are gone once its destructor has run, but closing the base widget
    // still activates and deactivates the area's children: nobody hears of it (the window menu
    // would list the windows of an area half destroyed).
    disconnect(area_, nullptr, nullptr, nullptr);
}

QIcon HostWindow::icon()
{
    Q_INIT_RESOURCE(hosticons);
    return QIcon(QStringLiteral(":/icons/ksv.svg"));
}

void HostWindow::showWithinScreen()
{
    const QRect room = screen()->availableGeometry();
    const QSize framed = kUsualSize + kWindowManagerFrame;
    if (room.width() >= framed.width() && room.height() >= framed.height()) {
        resize(kUsualSize);
        move(room.center() - QPoint(framed.width() / 2, framed.height() / 2));
        show();
        return;
    }
    // Where nothing maximises it (no window manager), it takes the area as it stands.
    resize(kUsualSize.boundedTo(room.size()));
    move(room.topLeft());
    showMaximized();
}

QString HostWindow::title()
{
    return QStringLiteral("KSV — Gestão Empresarial");
}

void HostWindow::buildMenus()
{
    QMenu* program = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    program->setObjectName(QStringLiteral("mnuArquivo"));
    QAction* quit = program->addAction(QStringLiteral("&Sair"), this, &QWidget::close);
    quit->setObjectName(QStringLiteral("actSair"));
    quit->setShortcut(QKeySequence::Quit);

    QMenu* reports = menuBar()->addMenu(QStringLiteral("&Relatórios"));
    reports->setObjectName(QStringLiteral("mnuRelatorios"));
    QAction* rateio = reports->addAction(QStringLiteral("&Rateio de Despesas/Receitas"));
    rateio->setObjectName(QStringLiteral("actKsv71400"));
    rateio->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    connect(rateio, &QAction::triggered, this,
            [this] { openModule(QStringLiteral("PKG_KSV71400")); });

    windowMenu_ = new WindowMenu(*area_, this);
    menuBar()->addMenu(windowMenu_);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Aj&uda"));
    help->setObjectName(QStringLiteral("mnuAjuda"));
    QAction* about =
        help->addAction(QStringLiteral("&Sobre..."), this, [this] { Sobre::ShowAboutBox(this); });
    about->setObjectName(QStringLiteral("actSobre"));
}

void HostWindow::addScreenMenu(QMenu* menu)
{
    menuBar()->insertMenu(windowMenu_->menuAction(), menu);
}

void HostWindow::watchScreen(QMdiSubWindow* window)
{
    for (const QMetaObject::Connection& connection : watched_)
        disconnect(connection);
    watched_.clear();
    if (window && window->widget()) {
        for (const gul::TBtnPesquisa* button : window->widget()->findChildren<gul::TBtnPesquisa*>())
            watched_.append(connect(button, &gul::TBtnPesquisa::ChosenChanged, this,
                                    &HostWindow::showChosenCodes));
    }
    showChosenCodes();
}

void HostWindow::showChosenCodes()
{
    QStringList summaries;
    if (const QMdiSubWindow* window = area_->activeSubWindow(); window && window->widget()) {
        for (const gul::TBtnPesquisa* button :
             window->widget()->findChildren<gul::TBtnPesquisa*>()) {
            const QString summary = button->ChosenSummary();
            if (!summary.isEmpty())
                summaries.append(summary);
        }
    }
    status_->ShowChosen(summaries.join(QStringLiteral(" · ")));
}

void HostWindow::openModule(const QString& package)
{
    try {
        launcher_.open(package);
    } catch (...) {
        vcl::Application()->HandleException(std::current_exception());
    }
}

bool HostWindow::loadModule(const QString& package)
{
    try {
        launcher_.load(package);
        return true;
    } catch (const rtl::Exception&) {
        return false;
    }
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    // Unloading now would free a screen whose work is still on the stack. Its dialog is closed
    // (a report run's progress dialog cancels the run) and the window closes once the work is
    // over.
    if (QThread::currentThread()->loopLevel() > kMainLoopLevel) {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        event->ignore();
        QTimer::singleShot(kCloseRetryMs, this, &QWidget::close);
        return;
    }
    emit closing();
    // The screens' code lives in the modules: they go before the modules do.
    try {
        launcher_.unloadAll();
    } catch (...) {
        vcl::Application()->HandleException(std::current_exception());
    }
    event->accept();
}
