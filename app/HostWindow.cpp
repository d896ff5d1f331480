#include "HostWindow.h"

#include "vcl/TApplication.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

namespace {

// The level of QApplication::exec's own loop; a level above it is a screen's work that waits in
// a loop of its own (a report run's progress, a modal dialog).
constexpr int kMainLoopLevel = 1;
// How often a closing that had to wait for such work tries again.
constexpr int kCloseRetryMs = 20;

} // namespace

HostWindow::HostWindow(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this))
{
    setWindowTitle(QStringLiteral("KSV — Gestão Empresarial"));
    area_->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(area_);
    buildMenus();
    statusBar()->showMessage(QStringLiteral("Pronto"));
    resize(1024, 720);
}

HostWindow::~HostWindow() = default;

void HostWindow::buildMenus()
{
    QMenu* reports = menuBar()->addMenu(QStringLiteral("&Relatórios"));
    QAction* rateio = reports->addAction(QStringLiteral("&Rateio de Despesas/Receitas"));
    rateio->setObjectName(QStringLiteral("actKsv71400"));
    rateio->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    connect(rateio, &QAction::triggered, this,
            [this] { openModule(QStringLiteral("PKG_KSV71400")); });

    QMenu* windows = menuBar()->addMenu(QStringLiteral("&Janelas"));
    windows->addAction(QStringLiteral("&Cascata"), area_, &QMdiArea::cascadeSubWindows);
    windows->addAction(QStringLiteral("&Lado a lado"), area_, &QMdiArea::tileSubWindows);
    windows->addSeparator();
    QAction* quit = windows->addAction(QStringLiteral("&Sair"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
}

void HostWindow::openModule(const QString& package)
{
    try {
        launcher_.open(package);
    } catch (...) {
        vcl::Application()->HandleException(std::current_exception());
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
    // The screens' code lives in the modules: they go before the modules do.
    try {
        launcher_.unloadAll();
    } catch (...) {
        vcl::Application()->HandleException(std::current_exception());
    }
    event->accept();
}
