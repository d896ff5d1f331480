// ksv-bare-mdi: the floor of the host's start-up and memory. Qt alone does what the host does
// to the point where a screen stands ready: an application, a main window with an MDI area and
// one child window shown; it closes once the event loop has nothing left to do, as
// ksv-host --quit-when-idle does (the same idle watch).
//
//   ksv-bare-mdi                     the child window empty
//   ksv-bare-mdi --widgets FILE      the child holds the screen's widgets made by plain Qt code
//                                    (ksv-iniproc-bench --describe FILE notes them)
//   --stay                           stays open (for the memory of the idle program)

#include "EventLoopIdle.h"
#include "PlainScreenCopy.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QJsonDocument>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextStream>

namespace {

void showEmptyChild(QMdiArea* area)
{
    QMdiSubWindow* child = area->addSubWindow(new QWidget);
    child->setWindowTitle(QStringLiteral("Janela"));
    child->resize(400, 300);
    child->show();
}

bool showPlainScreen(QMdiArea* area, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonArray widgets = QJsonDocument::fromJson(file.readAll()).array();
    if (widgets.isEmpty())
        return false;
    PlainScreenCopy::build(widgets, area);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("widgets"), QStringLiteral("the screen's widgets (JSON)"),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("stay"), QStringLiteral("stay open")});
    parser.process(app);

    QMainWindow window;
    auto* area = new QMdiArea(&window);
    window.setCentralWidget(area);
    window.resize(1024, 720);
    window.show();
    if (!parser.isSet(QStringLiteral("widgets"))) {
        showEmptyChild(area);
    } else if (!showPlainScreen(area, parser.value(QStringLiteral("widgets")))) {
        QTextStream(stderr) << "no widgets in " << parser.value(QStringLiteral("widgets"))
                            << Qt::endl;
        return 1;
    }

    if (parser.isSet(QStringLiteral("stay")))
        return QApplication::exec();
    EventLoopIdle idle;
    QObject::connect(&idle, &EventLoopIdle::idle, &app, [] {
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });
    idle.start();
    return QApplication::exec();
}
