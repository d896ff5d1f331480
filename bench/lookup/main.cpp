// ksv-lookup-bench: times the screen's company and cost-centre lookups on a sample database, the
// real module loaded as the host loads it, beside the floor of the same SQL read plainly.
//
//   ksv-lookup-bench --database FILE [--repetitions N]
//
// It runs on the offscreen platform (unless QT_QPA_PLATFORM says otherwise) with Qt's UNIX event
// dispatcher, so that "idle" is the loop with nothing more to do (IdleWatch).

#include "BenchHost.h"
#include "IdleWatch.h"
#include "LookupDriver.h"
#include "PlainQueryFloor.h"
#include "Samples.h"
#include "SqliteShellFloor.h"

#include "gul/Dbgeral.h"
#include "gul/SqlDialect.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTextStream>

#include <functional>

namespace {

constexpr double kListingBudgetMs = 100;
// A click that also opens the query, as the screen's first lookup does.
constexpr double kFirstClickBudgetMs = 50;
// One frame at 60 Hz at the 95th percentile of every key, and a bound on the slowest.
constexpr double kKeyBudgetMs = 16;
// Held against the single slowest key of the run, not against a percentile.
constexpr double kWorstKeyBudgetMs = 25;
// Because it stands for Backspace, this character cannot itself be typed in a key sequence.
constexpr QChar kBackspace = u'<';

// A lookup as main() lists it. measure() turns it into the LookupCase the driver runs, adding the
// row counts that it reads from the database.
struct Lookup {
    QString name;
    gul::TADOIBQuery* query = nullptr;
    QVariantMap params;
    QString codeColumn;
    QString nameColumn;
    QWidget* listChoice = nullptr;
    QWidget* button = nullptr;
    QString keys; // typed in order, '<' for Backspace
    std::function<void()> beforeClick;
    // Only chooses the budget; the closing itself is done by beforeClick, so the two must be set
    // together.
    bool closedBeforeClick = false;
};

// Takes the query's SQLite text from the screen itself, so the floors run the same SQL as the
// dialog.
QString sqlOf(const gul::TADOIBQuery& query)
{
    QStringList lines;
    for (const rtl::AnsiString& line : query.SqlOf(gul::SqlDialect::Sqlite))
        lines.append(line.toUnicode());
    return lines.join(u'\n');
}

// The typed keys as steps, each with the rows the dialog's filter keeps after it.
QList<KeyStep> keySteps(const QString& keys, const QList<LookupRow>& rows, QStringList& texts)
{
    QList<KeyStep> steps;
    QString text;
    // Each step holds the filter's whole text so far: "05<<" gives "0", "05", "0" and the empty
    // text, so four steps with four row counts.
    for (const QChar key : keys) {
        KeyStep step;
        if (key == kBackspace) {
            text.chop(1);
            step.label = QStringLiteral("⌫");
            step.key = Qt::Key_Backspace;
        } else {
            text += key;
            step.label = key;
            // Qt's codes for letters are those of the capitals, so 'l' is sent as Qt::Key_L while
            // step.text keeps the small letter.
            step.key = key.toUpper().unicode();
            // Keys must be Latin-1: any other character gives 0 here, and the driver would then
            // send the key code without its text.
            step.text = char(key.toLatin1());
        }
        step.expectedRows = countHolding(rows, text);
        // Stays in step with the returned list, one text for each key, for keyFloors() to filter
        // by.
        texts.append(text);
        steps.append(step);
    }
    return steps;
}

// Times each run on its own, in milliseconds, so that the result has a median and a percentile and
// not just a total.
Samples timeEach(int repetitions, const std::function<void()>& work)
{
    Samples samples;
    QElapsedTimer clock;
    for (int run = 0; run < repetitions; ++run) {
        clock.start();
        work();
        samples.add(double(clock.nsecsElapsed()) / 1e6);
    }
    return samples;
}

class Report {
public:
    explicit Report(QTextStream& out) : out_(out) {}

    void line(const QString& what, const Samples& samples, const QString& note = {})
    {
        // The worst value is added after the summary as the last figure, matching the heading that
        // measure() prints.
        const QString figures =
            samples.summary() + QStringLiteral(" / %1").arg(samples.max(), 0, 'f', 2);
        out_ << QStringLiteral("  %1 %2 ms").arg(what, -40).arg(figures, 30);
        if (!note.isEmpty())
            out_ << "   " << note;
        out_ << '\n';
    }
    void floorLine(const QString& what, const Samples& floor, const Samples& measured)
    {
        // How many times slower the dialog is than the floor: medians of 12 ms and 3 ms give 4.0.
        // A floor of zero gives 0 instead of a division by zero.
        const double ratio = floor.median() > 0 ? measured.median() / floor.median() : 0;
        line(QStringLiteral("  floor: ") + what, floor,
             QStringLiteral("median ratio %1").arg(ratio, 0, 'f', 1));
    }
    void text(const QString& text) { out_ << text << '\n'; }

private:
    QTextStream& out_;
};

QString budgetNote(const Samples& samples, double budget)
{
    // A percentile exactly on the budget still counts as met. The note is only text: a missed
    // budget does not change the program's exit code.
    return QStringLiteral("budget %1 ms: %2")
        .arg(budget)
        .arg(samples.p95() <= budget ? QStringLiteral("met (p95)") : QStringLiteral("MISSED"));
}

QString worstNote(const Samples& samples, double budget)
{
    return QStringLiteral("budget %1 ms: %2")
        .arg(budget)
        .arg(samples.max() <= budget ? QStringLiteral("met (worst)") : QStringLiteral("MISSED"));
}

// The key whose 95th percentile is the highest, with its figures.
void slowestKey(const LookupCase& lookupCase, const LookupTimes& times, Report& report)
{
    // Starts from step 0, so the lookup must have at least one key; measure() returns earlier when
    // it has none. On a tie the earlier step stays.
    qsizetype slowest = 0;
    for (qsizetype step = 1; step < lookupCase.keys.size(); ++step) {
        if (times.keys[std::size_t(step)].p95() > times.keys[std::size_t(slowest)].p95())
            slowest = step;
    }
    const Samples& samples = times.keys[std::size_t(slowest)];
    report.line(QStringLiteral("slowest key, \"%1\" (step %2, %3 rows)")
                    .arg(lookupCase.keys[slowest].label)
                    .arg(slowest + 1)
                    .arg(lookupCase.keys[slowest].expectedRows),
                samples, budgetNote(samples, kKeyBudgetMs));
    // The single worst time is wrapped in a Samples of its own because the report line takes one;
    // its figures all come from that one value.
    Samples worst;
    worst.add(times.allKeys.max());
    report.line(QStringLiteral("worst key of all"), worst, worstNote(worst, kWorstKeyBudgetMs));
}

void keyFloors(const Lookup& lookup, const PlainQueryFloor& plain, const QList<LookupRow>& rows,
               const QStringList& texts, int repetitions, const LookupTimes& times,
               const SqliteShellFloor& shell, Report& report)
{
    QString error;
    Samples scan, narrowed, narrowedShell;
    // Goes through the texts as typed, repeats included, so a text reached again by Backspace
    // weighs twice here, as it does in the keys' own figures.
    for (const QString& text : texts) {
        scan.add(timeEach(repetitions, [&] { countHolding(rows, text); }));
        narrowed.add(timeEach(repetitions, [&] { plain.readHolding(text); }));
        QVariantMap params = lookup.params;
        // Named without the colon, which the shell script adds itself.
        params.insert(QStringLiteral("filtro"), text);
        // A shell failure is not reported here; the line is left out when no text could be timed.
        if (const auto alone = shell.time(plain.narrowedSql(), params, repetitions, error))
            narrowedShell.add(*alone);
    }
    report.floorLine(QStringLiteral("scan of the rows as QString"), scan, times.allKeys);
    report.floorLine(QStringLiteral("QSqlQuery, SQL narrowed by LIKE"), narrowed, times.allKeys);
    if (!narrowedShell.isEmpty())
        report.floorLine(QStringLiteral("sqlite3 shell, narrowed alone"), narrowedShell,
                         times.allKeys);
}

QString perKeyMedians(const LookupCase& lookupCase, const LookupTimes& times)
{
    QString perKey = QStringLiteral("  per key, median ms (rows):");
    for (qsizetype step = 0; step < lookupCase.keys.size(); ++step)
        perKey += QStringLiteral(" %1 %2 (%3)")
                      .arg(lookupCase.keys[step].label)
                      .arg(times.keys[std::size_t(step)].median(), 0, 'f', 2)
                      .arg(lookupCase.keys[step].expectedRows);
    return perKey;
}

// One lookup timed and reported; false, with the reason reported, when it did not go as
// expected. Without `floors`, the dialog's figures alone.
bool measure(const Lookup& lookup, BenchHost& host, const QString& databaseFile, int repetitions,
             bool floors, LookupDriver& driver, Report& report)
{
    // Built from the screen's own query and the same parameters, so that its row count can serve
    // as what the dialog must list.
    const PlainQueryFloor plain(host.database(), sqlOf(*lookup.query), lookup.params,
                                lookup.codeColumn, lookup.nameColumn);
    QString error;
    const QList<LookupRow> rows = plain.read(error);
    // An empty result counts as a failure as well as an error does, since a lookup without rows
    // would leave nothing to time.
    if (!error.isEmpty() || rows.isEmpty()) {
        report.text(QStringLiteral("%1: the query read no row %2").arg(lookup.name, error));
        return false;
    }
    QStringList texts;
    // keySteps() fills texts while this is being built, so texts must be declared before it.
    const LookupCase lookupCase{lookup.name,      lookup.listChoice,
                                lookup.button,    lookup.beforeClick,
                                int(rows.size()), keySteps(lookup.keys, rows, texts)};
    // Comes before the floors, and the dialog's figures are reported only if every repetition went
    // as expected.
    const LookupTimes times = driver.run(lookupCase, repetitions);
    if (!times.failure.isEmpty()) {
        report.text(times.failure);
        return false;
    }

    report.text(QStringLiteral("%1: %2 rows, %3 repetitions (min / median / p95 / worst)")
                    .arg(lookup.name)
                    .arg(rows.size())
                    .arg(repetitions));
    report.line(QStringLiteral("click to listed and idle, 1st"), times.firstListing);
    report.line(QStringLiteral("click to listed and idle"), times.listing,
                budgetNote(times.listing,
                           lookup.closedBeforeClick ? kFirstClickBudgetMs : kListingBudgetMs));
    const SqliteShellFloor shell(databaseFile);
    if (floors) {
        report.floorLine(QStringLiteral("QSqlQuery, same SQL"),
                         timeEach(repetitions, [&] { plain.read(error); }), times.listing);
        // Without the sqlite3 shell the measurement still succeeds, with the reason printed in
        // place of this floor.
        if (const auto alone = shell.time(plain.sql(), lookup.params, repetitions, error))
            report.floorLine(QStringLiteral("sqlite3 shell, query alone"), *alone, times.listing);
        else
            report.text(QStringLiteral("    floor: ") + error);
    }
    // The reports below index the keys' samples by step, so a lookup that types nothing must stop
    // here.
    if (lookupCase.keys.isEmpty())
        return true;
    report.line(QStringLiteral("each typed key to listed and idle"), times.allKeys,
                budgetNote(times.allKeys, kKeyBudgetMs));
    slowestKey(lookupCase, times, report);
    if (floors)
        keyFloors(lookup, plain, rows, texts, repetitions, times, shell, report);
    report.text(perKeyMedians(lookupCase, times));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // Both variables must be set before the QApplication is made, as it picks the event dispatcher
    // and the platform while it is constructed. This one keeps Qt off the GLib dispatcher.
    qputenv("QT_NO_GLIB", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption databaseOption(QStringLiteral("database"),
                                            QStringLiteral("The sample database (SQLite)."),
                                            QStringLiteral("file"));
    const QCommandLineOption repetitionsOption(QStringLiteral("repetitions"),
                                               QStringLiteral("Clicks per lookup (default 30)."),
                                               QStringLiteral("N"), QStringLiteral("30"));
    const QCommandLineOption noFloorOption(
        QStringLiteral("no-floor"),
        QStringLiteral("The dialog's figures alone, with no floor (for a profiler)."));
    parser.addOptions({databaseOption, repetitionsOption, noFloorOption});
    parser.process(app);
    // Text that is no number becomes 0 and is refused below together with zero and negative
    // counts.
    const int repetitions = parser.value(repetitionsOption).toInt();
    if (!parser.isSet(databaseOption) || repetitions < 1) {
        err << "--database FILE and --repetitions N (1 or more) are needed.\n";
        return 2;
    }
    QString why;
    // Checked before the host starts, because the times mean nothing if idle cannot be told; an
    // unsuitable dispatcher ends the program with code 2, like wrong arguments.
    if (!IdleWatch::dispatcherTellsIdle(why)) {
        err << why << '\n';
        return 2;
    }

    BenchHost host;
    if (const QString problem = host.start(parser.value(databaseOption)); !problem.isEmpty()) {
        err << problem << '\n';
        return 1;
    }
    Cli_ksv71400::TfrmRatDespesa* screen = host.open();
    if (!screen) {
        err << "the screen did not open\n";
        return 1;
    }
    // Filled by the call below and bound as P_CDEMPRESA in the first lookup, both for the floors
    // and for the expected rows.
    rtl::AnsiString companies;
    Dbgeral::ListaEmpresaOper(rtl::AnsiString("ANA"), companies);

    out << "Qt " << qVersion() << ", build " << KSV_BUILD_TYPE << ", platform "
        << QGuiApplication::platformName() << ", dispatcher "
        << QAbstractEventDispatcher::instance()->metaObject()->className() << "\n\n";
    // The last two entries drive the same query and button; only the last closes the query before
    // each click, outside the timed part, so that its opening falls inside. It types no keys and
    // so reports the listing alone.
    const QList<Lookup> lookups{
        {QStringLiteral("Empresas"),
         screen->qryEmpresa,
         {{QStringLiteral("P_CDEMPRESA"), companies.toUnicode()}},
         QStringLiteral("CDEMPRESA"),
         QStringLiteral("NMEMPRESA"),
         screen->rbtListaEmp,
         screen->btnEmpresa,
         QStringLiteral("05<<tra<<<"),
         nullptr},
        {QStringLiteral("Centros de custo"),
         screen->qryCCusto,
         {},
         QStringLiteral("CDCENTCUST"),
         QStringLiteral("NMCENTCUST"),
         screen->rbtListaCCusto,
         screen->btnCCusto,
         QStringLiteral("01<<log<<<"),
         nullptr},
        {QStringLiteral("Centros de custo, query closed before each click (a first lookup)"),
         screen->qryCCusto,
         {},
         QStringLiteral("CDCENTCUST"),
         QStringLiteral("NMCENTCUST"),
         screen->rbtListaCCusto,
         screen->btnCCusto,
         QString(),
         [screen] { screen->qryCCusto->Close(); },
         true},
    };
    // The driver keeps a reference to this object, so it must be declared first and outlive the
    // driver.
    IdleWatch idle;
    LookupDriver driver(idle);
    Report report(out);
    bool allWent = true;
    for (const Lookup& lookup : lookups) {
        // measure() stands on the left of the && so that it still runs after an earlier lookup has
        // failed; the other way round, one failure would skip all the rest.
        allWent = measure(lookup, host, parser.value(databaseOption), repetitions,
                          !parser.isSet(noFloorOption), driver, report) &&
                  allWent;
        out << '\n';
        // Shows each lookup's figures as soon as they are ready, and not only at the end of a long
        // run.
        out.flush();
    }
    // 1 tells that some lookup failed to run as expected, after the others were still measured.
    return allWent ? 0 : 1;
}
