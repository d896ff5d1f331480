#include "HostWindow.h"

#include "vcl/TApplication.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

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
    // The screens' code lives in the modules: they go before the modules do.
    try {
        launcher_.unloadAll();
    } catch (...) {
        vcl::Application()->HandleException(std::current_exception());
    }
    event->accept();
}
