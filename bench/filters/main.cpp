// ksv-filters-bench: with 500 filters saved for the operator, times listing them as the Filtros
// menu does when it opens, and applying one to the real screen (a relative period, a company
// list chosen through the lookup), beside the floor of the list's plain query.
//
//   ksv-filters-bench --database FILE [--repetitions N]
//
// The database is a sample file (ksv-sampledata); the filters are written into it first.

#include "BenchHost.h"
#include "Samples.h"

#include "FiltersMenu.h"
#include "SavedFilterStore.h"
#include "ScreenFilter.h"

#include "gul/Pesqlista.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTextStream>

#include <functional>

namespace {

// The numbered filters only. saveFilters adds one more for the period, so later checks and the
// printed total use kFilters + 1, which is 501.
constexpr int kFilters = 500;
// Compared in main with the sum of two 95th percentiles, the menu's opening and the applying, not
// with either alone.
constexpr double kBudgetMs = 50;
const QString kWriter = QStringLiteral("filters-bench-writer");

// 500 filters of ANA's, each its own dates and two companies; the one applied keeps "Mês passado".
QString saveFilters(const QString& file, const QString& screen)
{
    // The store is given only a connection name, so the connection has to be registered under
    // kWriter and opened before the store is used. A name of its own keeps it apart from the
    // default connection.
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kWriter);
    connection.setDatabaseName(file);
    if (!connection.open())
        return connection.lastError().text();
    const SavedFilterStore store(kWriter, QStringLiteral("ANA"));
    for (int i = 0; i < kFilters; ++i) {
        // The remainders vary the filters while keeping them valid: days stay within 01 to 28, and
        // the companies come from 01 to 09 and from 11 to 17, so the two never coincide. For i =
        // 30 the document holds 03/01/2024, "30,00" and companies 04 and 13.
        const QByteArray document =
            QStringLiteral(R"({"report":"Rateio de Despesas/Receitas por Filial","values":{)"
                           R"("rbtListaEmp":true,"depDtVenIni":"%1/01/2024","depDtVenFim":)"
                           R"("28/02/2024","nedValorIni":"%2,00"},"lists":{"btnEmpresa":)"
                           R"(["%3","%4"]}})")
                .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                .arg(i)
                .arg(i % 9 + 1, 2, 10, QLatin1Char('0'))
                .arg(i % 7 + 11, 2, 10, QLatin1Char('0'))
                .toUtf8();
        // Padded to three digits, so the names run from "Filtro 000" to "Filtro 499" and none
        // repeats.
        store.save(screen, QStringLiteral("Filtro %1").arg(i, 3, 10, QLatin1Char('0')), document);
    }
    // Holds no dates among its values: the period names the two date fields and a preset, and the
    // dates follow from the day given when the filter is applied.
    store.save(
        screen, QStringLiteral("Mês passado"),
        R"({"report":"Rateio de Despesas/Receitas por Filial","values":{"rbtListaEmp":true},)"
        R"("lists":{"btnEmpresa":["01","03"]},"periods":[{"first":"depDtVenIni",)"
        R"("last":"depDtVenFim","preset":"mes-passado"}]})");
    // Empty text means success; main tests for it with isEmpty().
    return {};
}

// Wall time of one call in milliseconds, fractions kept. Whatever the work leaves for the event
// loop to do later is not in it.
double timed(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to come before QApplication is constructed, which picks the platform plugin. A variable
    // set but empty counts as not set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("database"), QStringLiteral("sample file"), QStringLiteral("file")},
         {QStringLiteral("repetitions"), QStringLiteral("rounds"), QStringLiteral("n"),
          QStringLiteral("30")}});
    parser.process(app);
    const int repetitions = parser.value(QStringLiteral("repetitions")).toInt();
    QTextStream out(stdout);
    // Filters are saved, listed and found under this same key; with differing keys the count check
    // in each round would fail.
    const QString screenKey = QStringLiteral("Cli_ksv71400::TfrmRatDespesa");
    if (const QString failure = saveFilters(parser.value(QStringLiteral("database")), screenKey);
        !failure.isEmpty()) {
        out << "cannot save the filters: " << failure << Qt::endl;
        return 1;
    }

    BenchHost host;
    if (const QString failure = host.start(parser.value(QStringLiteral("database")));
        !failure.isEmpty()) {
        out << failure << Qt::endl;
        return 1;
    }
    Cli_ksv71400::TfrmRatDespesa* screen = host.open();
    if (!screen) {
        out << "the screen did not open" << Qt::endl;
        return 1;
    }
    const QString connection = host.database().connectionName();
    QMdiArea* area = vcl::Application()->MdiArea();
    // A fixed day instead of today's, the same one given to ScreenFilter::apply below, so that
    // results do not depend on when the bench runs.
    FiltersMenu menu(area, SavedFilterStore(connection, QStringLiteral("ANA")),
                     [] { return QDate(2027, 2, 15); });
    const SavedFilterStore store(connection, QStringLiteral("ANA"));

    // Each gains one time per round. The first round counts like the others, so its cold caches
    // show in the figures.
    Samples floor, listing, menuOpening, applying;
    for (int round = 0; round < repetitions; ++round) {
        qsizetype stored = 0;
        // Steps through the rows without reading a column, so it holds the query's cost and next
        // to nothing of turning rows into filters. The count it leaves is what the store's list is
        // checked against.
        floor.add(timed([&] {
            QSqlQuery query(host.database());
            query.exec(QStringLiteral("SELECT NMFILTRO, DSFILTRO FROM FILTRO_OPERADOR WHERE "
                                      "CDOPERADOR = 'ANA' AND NMTELA = '%1' AND TPFILTRO = 'N'")
                           .arg(screenKey));
            while (query.next())
                ++stored;
        }));
        QList<SavedFilterStore::Filter> listed;
        listing.add(timed([&] { listed = store.list(screenKey); }));
        // The bench's filters and those the sample database already holds for ANA.
        if (listed.size() != stored || stored < kFilters + 1) {
            out << "listed " << listed.size() << " filters of " << stored << Qt::endl;
            return 1;
        }
        // Emitting the signal by hand runs the directly connected handlers before emit returns, so
        // their work is timed without a menu being popped up.
        menuOpening.add(timed([&] { emit menu.aboutToShow(); }));
        // Reading the document from the database is timed together with applying it, as both come
        // after the operator's choice.
        applying.add(timed([&] {
            const std::optional<QByteArray> document =
                store.find(screenKey, QStringLiteral("Mês passado"));
            ScreenFilter::apply(*screen, *document, QDate(2027, 2, 15),
                                QStringLiteral("Mês passado"));
        }));
        // With 15/02/2027 as the day, last month begins on 01/01/2027, and the filter lists
        // companies 01 and 03, hence two codes. The check stands outside the timed part.
        if (screen->depDtVenIni->Text().toUnicode() != u"01/01/2027" ||
            screen->btnEmpresa->ShownCodes().size() != 2) {
            out << "the filter did not apply" << Qt::endl;
            return 1;
        }
        // Back to other values, so the next round types and chooses again.
        ScreenFilter::apply(*screen, R"({"values":{"rbtTodasEmp":true,"depDtVenIni":"01012020"}})",
                            QDate(2027, 2, 15), QString());
    }
    out << "Filters saved: " << kFilters + 1 << " (and the sample's own), rounds: " << repetitions
        << " (min / median / p95, ms)" << Qt::endl;
    out << "  plain query of the list (floor) " << floor.summary() << Qt::endl;
    out << "  list (SavedFilterStore::list)   " << listing.summary() << Qt::endl;
    out << "  the menu opening (aboutToShow)  " << menuOpening.summary() << Qt::endl;
    out << "  apply (find + ScreenFilter)     " << applying.summary() << Qt::endl;
    // The two percentiles are taken separately and may come from different rounds. For example, 20
    // ms and 25 ms give 45, within the budget; a sum of exactly 50 is still within.
    const double worst = menuOpening.p95() + applying.p95();
    out << "  menu opening + apply, p95 sum   " << QString::number(worst, 'f', 2) << " (budget "
        << kBudgetMs << ") " << (worst <= kBudgetMs ? "within" : "OVER") << Qt::endl;
    // Going over the budget changes only the printed word. Exit code 1 is for a run that could not
    // be set up or whose checks failed.
    return 0;
}
