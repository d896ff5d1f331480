#include "HostWindow.h"

#include "HostStatusBar.h"

#include "gul/TBtnPesquisa.h"
#include "rtl/Exception.h"
#include "vcl/TApplication.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QThread>
#include <QTimer>

namespace {

// The level of QApplication::exec's own loop; a level above it is a screen's work that waits in
// a loop of its own (a report run's progress, a modal dialog).
constexpr int kMainLoopLevel = 1;
// How often a closing that had to wait for such work tries again.
constexpr int kCloseRetryMs = 20;

} // namespace

HostWindow::HostWindow(QWidget* parent)
    : QMainWindow(parent), area_(new QMdiArea(this)), status_(new HostStatusBar(this))
{
    setWindowTitle(title());
    area_->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(area_);
    setStatusBar(status_);
    buildMenus();
    connect(area_, &QMdiArea::subWindowActivated, this, &HostWindow::watchScreen);
    if (vcl::TApplication* application = vcl::Application())
        connect(application, &vcl::TApplication::FileWritten, status_,
                &HostStatusBar::ShowFileWritten);
    resize(1024, 720);
}

HostWindow::~HostWindow() = default;

QString HostWindow::title()
{
    return QStringLiteral("KSV — Gestão Empresarial");
}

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
    // The screens' code lives in the modules: they go before the modules do.
    try {
        launcher_.unloadAll();
    } catch (...) {
        vcl::Application()->HandleException(std::current_exception());
    }
    event->accept();
}
