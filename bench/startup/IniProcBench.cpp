// ksv-iniproc-bench: PKG_KSV71400's entry IniProc, in process, as ksv-host calls it (the module
// loaded through the run-time loader into the host's MDI frame, on a SQLite sample database).
// bench/startup/startup.sh drives it.
//
//   ksv-iniproc-bench --database FILE --first
//       one process's first call (the screen made and shown), the module's loading before it
//       and the event loop's work after it until idle (the screen painted)
//   ksv-iniproc-bench --database FILE --describe OUT.json
//       notes the made screen's widgets for --floor-first
//   ksv-iniproc-bench --database FILE --floor-first WIDGETS.json
//       the floor of the first call: the same widgets made by plain Qt code
//   --grab FILE.png (with --first or --floor-first) saves the window's picture after the timing.
//   ksv-iniproc-bench --database FILE --later N
//       N later calls (the screen exists) after another window was activated and N after the
//       screen was closed (minimised), each against a plain MDI child shown and activated alike

#include "IniProcHost.h"
#include "PlainScreenCopy.h"
#include "Samples.h"

#include "rtl/Exception.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextStream>

#include <functional>

namespace {

constexpr double kLaterBudgetMs = 1.0;
constexpr double kFirstBudgetMs = 30.0;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString ms(double value)
{
    return QString::number(value, 'f', 3);
}

// --grab FILE: the window's picture after the timing, to see that it shows what it should.
void grabIfAsked(const QCommandLineParser& parser, QWidget* window)
{
    if (parser.isSet(QStringLiteral("grab")) && window)
        window->grab().save(parser.value(QStringLiteral("grab")));
}

int first(IniProcHost& host, const QCommandLineParser& parser)
{
    const double load = host.loadModule();
    const double call = host.callIniProc();
    const double idle = host.runUntilIdle();
    if (!host.screenWindow() || !host.screenWindow()->isVisible())
        throw rtl::Exception(QStringLiteral("IniProc showed no screen"));
    grabIfAsked(parser, host.screenWindow());
    out() << "first: module_load_ms=" << ms(load) << " iniproc_ms=" << ms(call)
          << " to_idle_ms=" << ms(idle) << " budget_ms=" << kFirstBudgetMs << Qt::endl;
    return 0;
}

int describe(IniProcHost& host, const QString& fileName)
{
    host.loadModule();
    host.callIniProc();
    host.runUntilIdle();
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw rtl::Exception(file.errorString());
    const QJsonArray widgets = PlainScreenCopy::describe(host.screenForm());
    file.write(QJsonDocument(widgets).toJson());
    out() << "described: " << widgets.size() - 1 << " widgets" << Qt::endl;
    return 0;
}

int floorFirst(IniProcHost& host, const QCommandLineParser& parser)
{
    const QString fileName = parser.value(QStringLiteral("floor-first"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw rtl::Exception(file.errorString());
    const QJsonArray widgets = QJsonDocument::fromJson(file.readAll()).array();
    if (widgets.isEmpty())
        throw rtl::Exception(QStringLiteral("no widgets in %1").arg(fileName));
    QElapsedTimer clock;
    clock.start();
    QMdiSubWindow* window = PlainScreenCopy::build(widgets, host.mdiArea());
    const double build = clock.nsecsElapsed() / 1e6;
    const double idle = host.runUntilIdle();
    grabIfAsked(parser, window);
    out() << "floor-first: build_ms=" << ms(build) << " to_idle_ms=" << ms(idle) << Qt::endl;
    return 0;
}

// Shows a window as TForm shows an MDI child that exists.
void showAsTheScreen(QMdiSubWindow* window)
{
    window->widget()->show();
    window->show();
    window->raise();
    window->mdiArea()->setActiveSubWindow(window);
}

struct Situation {
    const char* name;
    // Puts the screen's window, then the plain one, where the call finds it.
    std::function<void(QMdiSubWindow* screen)> prepareScreen;
    std::function<void(QMdiSubWindow* plain)> preparePlain;
};

void reportLater(const Situation& situation, const Samples& real, const Samples& floor)
{
    out() << "later (" << situation.name << "): calls=" << real.count()
          << " median_ms=" << ms(real.median()) << " p95_ms=" << ms(real.p95())
          << " min_ms=" << ms(real.min()) << " floor_median_ms=" << ms(floor.median())
          << " floor_p95_ms=" << ms(floor.p95())
          << " ratio=" << QString::number(real.median() / floor.median(), 'f', 2)
          << " budget_ms=" << kLaterBudgetMs << Qt::endl;
}

int later(IniProcHost& host, int calls)
{
    QMdiArea* area = host.mdiArea();
    QMdiSubWindow* other = area->addSubWindow(new QWidget);
    other->setWindowTitle(QStringLiteral("Outra janela"));
    other->resize(300, 200);
    other->show();
    host.loadModule();
    host.callIniProc();
    host.runUntilIdle();
    auto* screen = qobject_cast<QMdiSubWindow*>(host.screenWindow());
    QMdiSubWindow* plain =
        PlainScreenCopy::build(PlainScreenCopy::describe(host.screenForm()), area);
    host.runUntilIdle();

    // Closing the screen minimises it (an MDI child form's own choice); the plain window, which
    // Qt would free on closing, is minimised in its place.
    const Situation situations[] = {
        {"another window active",
         [area, other](QMdiSubWindow*) { area->setActiveSubWindow(other); },
         [area, other](QMdiSubWindow*) {
             area->setActiveSubWindow(other);
         }},
        {"the screen closed", [](QMdiSubWindow* window) { window->close(); },
         [](QMdiSubWindow* window) {
             window->showMinimized();
         }},
    };
    for (const Situation& situation : situations) {
        Samples real;
        Samples floor;
        for (int i = 0; i < calls; ++i) {
            situation.prepareScreen(screen);
            host.runUntilIdle();
            real.add(host.callIniProc());
            host.runUntilIdle();
            if (!screen->isVisible() || area->activeSubWindow() != screen)
                throw rtl::Exception(QStringLiteral("IniProc left the screen hidden or inactive"));
            situation.preparePlain(plain);
            host.runUntilIdle();
            QElapsedTimer clock;
            clock.start();
            showAsTheScreen(plain);
            floor.add(clock.nsecsElapsed() / 1e6);
            host.runUntilIdle();
        }
        reportLater(situation, real, floor);
    }
    return 0;
}

int run(const QCommandLineParser& parser)
{
    IniProcHost host(parser.value(QStringLiteral("database")), QStringLiteral(KSV_REPORTS_DIR));
    host.runUntilIdle(); // the frame painted, as ksv-host's is before the menu opens a module
    if (parser.isSet(QStringLiteral("first")))
        return first(host, parser);
    if (parser.isSet(QStringLiteral("describe")))
        return describe(host, parser.value(QStringLiteral("describe")));
    if (parser.isSet(QStringLiteral("floor-first")))
        return floorFirst(host, parser);
    if (parser.isSet(QStringLiteral("later")))
        return later(host, std::max(1, parser.value(QStringLiteral("later")).toInt()));
    QTextStream(stderr) << parser.helpText();
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("database"), QStringLiteral("SQLite sample database"),
         QStringLiteral("file")},
        {QStringLiteral("first"), QStringLiteral("time the first call")},
        {QStringLiteral("describe"), QStringLiteral("note the screen's widgets"),
         QStringLiteral("file")},
        {QStringLiteral("floor-first"), QStringLiteral("the first call's floor"),
         QStringLiteral("file")},
        {QStringLiteral("later"), QStringLiteral("time N later calls"), QStringLiteral("n")},
        {QStringLiteral("grab"), QStringLiteral("save the window's picture (PNG)"),
         QStringLiteral("file")},
    });
    parser.process(app);
    try {
        return run(parser);
    } catch (const rtl::Exception& e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 1;
    }
}
