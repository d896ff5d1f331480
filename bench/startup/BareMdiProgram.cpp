// ksv-bare-mdi: the floor of the host's start-up and memory. Qt alone does what the host does
// to the point where a screen stands ready: an application, a main window with an MDI area and
// one empty child window shown; it closes once the event loop has nothing left to do.

#include "EventLoopIdle.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto* area = new QMdiArea(&window);
    window.setCentralWidget(area);
    window.resize(1024, 720);
    window.show();
    QMdiSubWindow* child = area->addSubWindow(new QWidget);
    child->setWindowTitle(QStringLiteral("Janela"));
    child->resize(400, 300);
    child->show();

    EventLoopIdle idle;
    QObject::connect(&idle, &EventLoopIdle::idle, &app, [] {
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });
    idle.start();
    return QApplication::exec();
}
