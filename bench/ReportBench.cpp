// ksv-report-bench: one report of KSV714 run through the reporting kit on a SQLite file or a
// Firebird database, as the report screen runs it (the parameters its hook writes, the run on a
// thread and a connection of its own), timed. bench/report.sh drives it.
//
//   ksv-report-bench --database FILE --report N --mode query     rows read, nothing drawn
//   ksv-report-bench --database FILE --report N --mode pdf --out FILE.pdf [--paint-threads N]
//                    (outline_ms: then an outline of one bookmark a page appended to the file,
//                    on its own)
//   ksv-report-bench --database FILE --report N --mode csv --out FILE.csv    (or xlsx, FILE.xlsx)
//   ksv-report-bench --database FILE --report N --mode floor     the script with which the
//                                                                plainest program runs the same
//                                                                query and values, on stdout
//   ksv-report-bench --database FILE --report N --mode csv-floor --out FILE.csv   the script
//                                                                with which sqlite3 -csv writes
//                                                                the CSV export's cells to FILE
//   ksv-report-bench --firebird HOST[:PORT]/PATH [--user NAME] ...   the same on Firebird, the
//                                                                password from KSV_DB_PASSWORD
//   ksv-report-bench --odbc SOURCE --user NAME ...               the same through ODBC (a data
//                                                                source name or a connection
//                                                                string), the password likewise
//   ksv-report-bench --odbc SOURCE --report N --mode psql-floor --out FILE.csv   the script with
//                                                                which psql's \copy writes the
//                                                                query's rows to FILE
//   ksv-report-bench --odbc SOURCE --report N --mode odbc-floor  the query with its values, on
//                                                                one line, for unixODBC's isql
//   ksv-report-bench --database FILE --report N --mode layout    rows kept and laid out (the
//                                                                 first pass of a PDF, which
//                                                                 learns the page count), then
//                                                                 the kept rows read again
//   ksv-report-bench --database FILE --report N --mode first-row the time to the first row
//   ksv-report-bench --database FILE --report N --mode preview   the preview: first page shown,
//                                                                 last page made, memory
//   ksv-report-bench --database FILE --report N --mode find --find TEXT [--find TEXT ...]
//                    [--rounds N]      find in the preview of the whole run (bench/find.sh)
//   ksv-report-bench --database FILE --report N --mode pdf-floor --pages N --out FILE.pdf
//                                                                the floor of the PDF export: the
//                                                                same query and rows painted by a
//                                                                bare QPdfWriter program, "de N"
// Filter: --from / --to (ISO dates, default the whole sample: 2024-01-01 to 2025-12-31),
// --companies (default every company of the database), --status (default T).

#include "FindBench.h"
#include "FloorScript.h"
#include "PdfFloor.h"

#include "qr/CsvWriter.h"
#include "qr/FilterHeader.h"
#include "qr/FreedMemory.h"
#include "qr/PdfExport.h"
#include "qr/PdfOutlineUpdate.h"
#include "qr/ReportDefinitionFile.h"
#include "qr/ReportDocument.h"
#include "qr/ReportPreview.h"
#include "qr/ReportRun.h"
#include "qr/XlsxExport.h"
#include "qr/XlsxPackageCheck.h"

#include "db/TParams.h"
#include "rtl/TDateTime.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace {

struct Filter {
    QDate from{2024, 1, 1};
    QDate to{2025, 12, 31};
    QString companies;
    QString status = QStringLiteral("T");
};

// The values the screen's hook writes with every branch and cost centre and no value range.
void writeAsTheScreen(db::TParams& params, const Filter& filter)
{
    for (db::TParam& param : params) {
        const QString name = param.Name().toUnicode().toUpper();
        if (name == u"DATVENIN")
            param.SetAsDateTime(rtl::TDateTime::fromDate(filter.from));
        else if (name == u"DATVENFIN")
            param.SetAsDateTime(rtl::TDateTime::fromDate(filter.to));
        else if (name == u"CDEMPRESA")
            param.SetAsString(rtl::AnsiString::fromUnicode(filter.companies));
        else if (name == u"STATUS")
            param.SetAsString(rtl::AnsiString::fromUnicode(filter.status));
        else if (name == u"VALORINI" || name == u"VALORFIM")
            param.SetAsString(rtl::AnsiString("0"));
        else
            param.SetAsString(rtl::AnsiString("T")); // CDFILILANC, CENTCUST, TVALOR
    }
}

// Counts the rows and keeps nothing: the query phase alone.
class CountingSink : public qr::RowSink {
public:
    void begin(const QStringList&) override {}
    void row(const QVariantList&) override {}
    void end() override {}
};

// The PDF export, telling its page count before the run lets it go.
class CountedPdf : public qr::RowSink {
public:
    CountedPdf(std::unique_ptr<qr::PdfExport> pdf, std::atomic<int>& pages)
        : pdf_(std::move(pdf)), pages_(pages)
    {
    }
    void begin(const QStringList& fields) override { pdf_->begin(fields); }
    void row(const QVariantList& values) override { pdf_->row(values); }
    void end() override
    {
        pdf_->end();
        pages_ = pdf_->pageCount();
    }

private:
    std::unique_ptr<qr::PdfExport> pdf_;
    std::atomic<int>& pages_;
};

// Tells the first row and stops the run there: the query's own time to its first row.
class FirstRow : public qr::RowSink {
public:
    explicit FirstRow(std::function<void()> arrived) : arrived_(std::move(arrived)) {}
    void begin(const QStringList&) override {}
    void row(const QVariantList&) override
    {
        if (arrived_)
            std::exchange(arrived_, nullptr)();
    }
    void end() override {}

private:
    std::function<void()> arrived_;
};

// A figure of /proc/self/status ("VmRSS", "VmHWM"), in KiB.
qint64 statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The preview as the screen opens it: the time to the first page shown and to the last page
// made, the peak memory meanwhile, and the memory before it opened and after it closed: the
// resident set and its private part (RssAnon, without the libraries' code and the fonts' files
// that the process's first window brings in).
int runPreview(const qr::ReportRequest& request, QTextStream& out)
{
    const qint64 before = statusKiB("VmRSS:");
    const qint64 privateBefore = statusKiB("RssAnon:");
    QElapsedTimer clock;
    clock.start();
    qint64 firstPageMs = -1;
    qint64 peak = 0;
    auto* preview = new qr::ReportPreview(request);
    preview->resize(1000, 800);
    preview->show();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        peak = std::max(peak, statusKiB("VmRSS:"));
        if (firstPageMs < 0 && preview->currentPage() == 1)
            firstPageMs = clock.elapsed();
    });
    sampler.start(5);
    QEventLoop loop;
    QObject::connect(preview, &qr::ReportPreview::runEnded, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 lastPageMs = clock.elapsed();
    sampler.stop();
    peak = std::max(peak, statusKiB("VmRSS:"));
    const int pages = preview->pageCount();
    const bool whole = preview->document().isWhole();
    delete preview;
    QCoreApplication::processEvents();
    const qint64 after = statusKiB("VmRSS:");
    const qint64 privateAfter = statusKiB("RssAnon:");
    out << "report=\"" << request.report.title << "\" whole=" << whole << " pages=" << pages
        << " first_page_ms=" << firstPageMs << " last_page_ms=" << lastPageMs
        << " rss_before_kib=" << before << " rss_peak_kib=" << peak
        << " rss_after_close_kib=" << after << " anon_before_kib=" << privateBefore
        << " anon_after_close_kib=" << privateAfter << '\n';
    return whole ? 0 : 1;
}

QString everyCompany(const QSqlDatabase& database)
{
    QSqlQuery query(QStringLiteral("SELECT CDEMPRESA FROM EMPRESA ORDER BY CDEMPRESA"), database);
    QString list;
    while (query.next())
        list += u'_' + query.value(0).toString() + u'_';
    return list;
}

// HOST[:PORT]/PATH, the path as the server sees it.
bool openFirebird(QSqlDatabase& database, const QString& target, const QString& user)
{
    static const QRegularExpression shape(QStringLiteral("^([^:/]+)(?::(\\d{1,5}))?(/.+)$"));
    const QRegularExpressionMatch match = shape.match(target);
    if (!match.hasMatch())
        return false;
    database.setHostName(match.captured(1));
    if (!match.captured(2).isEmpty())
        database.setPort(match.captured(2).toInt());
    database.setDatabaseName(match.captured(3));
    database.setUserName(user);
    database.setPassword(qEnvironmentVariable("KSV_DB_PASSWORD"));
    database.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    return true;
}

// Opening and closing a connection with the run's settings: part of the kit's run, which opens
// one of its own, but not of what the floors time (their statement alone). Firebird's sign-in
// takes tens of milliseconds.
qint64 connectionOpeningMs(const qr::ConnectionSettings& settings)
{
    const QString name = QStringLiteral("ksv-report-bench-probe");
    QElapsedTimer clock;
    clock.start();
    settings.open(name).close();
    const qint64 elapsed = clock.elapsed();
    QSqlDatabase::removeDatabase(name);
    return elapsed;
}

// The floor of the PDF export on the same query, values and rows; the page count for "de Y" is
// the export's, given with --pages.
int runPdfFloor(const qr::ReportDefinition& report, QSqlDatabase& database, const QString& sql,
                const db::TParams& params, int pageTotal, const QString& path, QTextStream& out,
                QTextStream& err)
{
    bench::FloorReport input;
    input.report = report;
    input.sql = sql;
    input.values = bench::boundValues(params);
    input.filterEntries = qr::FilterHeader::entries(report, params);
    input.printedAt = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    input.pageTotal = pageTotal;
    const bench::FloorResult result = bench::paintFloorPdf(input, database, path);
    if (result.ms < 0) {
        err << result.error << '\n';
        return 1;
    }
    out << "report=\"" << report.title << "\" rows=" << result.rows << " ms=" << result.ms
        << " pages=" << result.pages << " pages_per_s="
        << QString::number(result.pages * 1000.0 / qMax<qint64>(result.ms, 1), 'f', 1) << '\n';
    return result.pages == pageTotal || pageTotal <= 0 ? 0 : 3;
}

} // namespace

// The bookmarks' share of a PDF export, on their own: the file's tables read and an outline of
// one bookmark a page appended to it (a second update), timed.
qint64 outlineMs(const QString& path, int pages)
{
    QList<qr::PdfOutlineUpdate::Bookmark> bookmarks;
    for (int page = 1; page <= pages; ++page)
        bookmarks.append({0, QStringLiteral("Página %1").arg(page), page, 0.0});
    QFile file(path);
    QElapsedTimer clock;
    clock.start();
    if (!file.open(QIODevice::ReadWrite))
        return -1;
    qr::PdfOutlineUpdate::append(file, bookmarks);
    file.close();
    return clock.elapsed();
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption databaseOption("database", "SQLite file.", "file");
    const QCommandLineOption firebirdOption("firebird", "Firebird database (host[:port]/path).",
                                            "target");
    const QCommandLineOption odbcOption("odbc", "ODBC data source or connection string.", "source");
    const QCommandLineOption userOption("user", "Firebird or ODBC user.", "name", "SYSDBA");
    const QCommandLineOption reportsOption("reports", "Report directory.", "dir",
                                           QStringLiteral(KSV_REPORTS_DIR));
    const QCommandLineOption reportOption("report", "Report index in KSV714.json (from 0).", "n",
                                          "0");
    const QCommandLineOption modeOption(
        "mode", "query, pdf, layout, csv, xlsx, floor, csv-floor or pdf-floor.", "mode", "query");
    const QCommandLineOption pagesOption("pages",
                                         "The page count the floor prints (mode pdf-floor).", "n");
    const QCommandLineOption outOption("out", "Output file (modes pdf, csv, xlsx).", "file");
    const QCommandLineOption fromOption("from", "First due date (ISO).", "date", "2024-01-01");
    const QCommandLineOption toOption("to", "Last due date (ISO).", "date", "2025-12-31");
    const QCommandLineOption companiesOption("companies", "Company list (_01__02_).", "list");
    const QCommandLineOption statusOption("status", "Status code or T.", "code", "T");
    const QCommandLineOption findOption("find", "A text to find (mode find; repeatable).", "text");
    const QCommandLineOption roundsOption("rounds", "Rounds of each find (mode find).", "n", "9");
    const QCommandLineOption paintThreadsOption(
        "paint-threads",
        "Threads the PDF's pages are painted on (mode pdf; default: the export's).", "n");
    parser.addOptions({databaseOption, firebirdOption, odbcOption, userOption, reportsOption,
                       reportOption, modeOption, outOption, pagesOption, fromOption, toOption,
                       companiesOption, statusOption, findOption, roundsOption,
                       paintThreadsOption});
    parser.process(app);

    const QString mode = parser.value(modeOption);
    const bool writesFile = mode == u"pdf" || mode == u"pdf-floor" || mode == u"csv" ||
                            mode == u"xlsx" || mode == u"csv-floor" || mode == u"psql-floor";
    const int targets = int(parser.isSet(databaseOption)) + int(parser.isSet(firebirdOption)) +
                        int(parser.isSet(odbcOption));
    if (targets != 1 || (writesFile && !parser.isSet(outOption))) {
        err << "--database, --firebird or --odbc is required (one of them), and --out with --mode "
               "pdf, csv or xlsx\n";
        return 2;
    }
    try {
        const qr::ReportCatalog catalog =
            qr::ReportDefinitionFile(parser.value(reportsOption)).load(QStringLiteral("KSV714"));
        const int index = parser.value(reportOption).toInt();
        if (index < 0 || index >= catalog.reports.size()) {
            err << "no report " << index << '\n';
            return 2;
        }
        const qr::ReportDefinition& report = catalog.reports[index];

        const bool firebird = parser.isSet(firebirdOption);
        const bool odbc = parser.isSet(odbcOption);
        QSqlDatabase database = QSqlDatabase::addDatabase(
            firebird ? QStringLiteral("QIBASE")
                     : (odbc ? QStringLiteral("QODBC") : QStringLiteral("QSQLITE")));
        if (odbc) {
            database.setDatabaseName(parser.value(odbcOption));
            database.setUserName(parser.value(userOption));
            database.setPassword(qEnvironmentVariable("KSV_DB_PASSWORD"));
        } else if (!firebird) {
            database.setDatabaseName(parser.value(databaseOption));
            database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        } else if (!openFirebird(database, parser.value(firebirdOption),
                                 parser.value(userOption))) {
            err << "--firebird expects host[:port]/path\n";
            return 2;
        }
        if (!database.open()) {
            err << database.lastError().text() << '\n';
            return 1;
        }
        Filter filter;
        filter.from = QDate::fromString(parser.value(fromOption), Qt::ISODate);
        filter.to = QDate::fromString(parser.value(toOption), Qt::ISODate);
        filter.companies =
            parser.isSet(companiesOption) ? parser.value(companiesOption) : everyCompany(database);
        filter.status = parser.value(statusOption);

        const qr::ConnectionSettings settings = qr::ConnectionSettings::of(database);
        const QString sql = report.queryFor(settings.dialect());
        db::TParams params;
        params.ParseSQL(sql);
        writeAsTheScreen(params, filter);
        if (mode == u"floor") {
            out << (firebird ? bench::isqlScript(sql, params)
                             : bench::sqliteShellScript(sql, params));
            return 0;
        }
        if (mode == u"psql-floor") {
            out << bench::psqlCopyScript(sql, params, parser.value(outOption));
            return 0;
        }
        if (mode == u"odbc-floor") {
            out << bench::inlinedOneLine(sql, params) << '\n';
            return 0;
        }
        if (mode == u"csv-floor") {
            out << bench::sqliteCsvScript(report, sql, params, parser.value(outOption));
            return 0;
        }

        if (mode == u"pdf-floor")
            return runPdfFloor(report, database, sql, params, parser.value(pagesOption).toInt(),
                               parser.value(outOption), out, err);
        // As ksv-host sets it, for the modes that stand for the host (not for the floors).
        qr::KeepFreedMemoryReturnable();
        if (mode == u"preview")
            return runPreview({report, settings.dialect(), settings, params}, out);
        if (mode == u"find")
            return bench::runFind({report, settings.dialect(), settings, params},
                                  parser.values(findOption), parser.value(roundsOption).toInt(),
                                  out);
        const qint64 openingMs = connectionOpeningMs(settings);
        qr::ReportRun run(report, settings.dialect(), settings, params);
        std::atomic<int> pages = 0;
        const auto document =
            std::make_shared<qr::ReportDocument>(report, qr::FilterHeader::entries(report, params));
        QElapsedTimer clock;
        std::atomic<qint64> firstRowMs = -1;
        if (mode == u"layout")
            run.addSink(std::make_unique<qr::ReportDocumentSink>(document));
        else if (mode == u"first-row")
            run.addSink(std::make_unique<FirstRow>([&] {
                firstRowMs = clock.elapsed();
                run.cancel();
            }));
        else if (mode == u"pdf") {
            auto pdf = std::make_unique<qr::PdfExport>(
                report, qr::FilterHeader::entries(report, params), parser.value(outOption));
            if (parser.isSet(paintThreadsOption))
                pdf->setPaintThreads(parser.value(paintThreadsOption).toInt());
            run.addSink(std::make_unique<CountedPdf>(std::move(pdf), pages));
        } else if (mode == u"csv")
            run.addSink(std::make_unique<qr::CsvWriter>(report, parser.value(outOption)));
        else if (mode == u"xlsx")
            run.addSink(std::make_unique<qr::XlsxExport>(
                report, qr::FilterHeader::entries(report, params), parser.value(outOption)));
        else
            run.addSink(std::make_unique<CountingSink>());
        clock.start();
        run.start();
        run.wait();
        const qint64 elapsed = clock.elapsed();
        if (mode == u"first-row") {
            out << "report=\"" << report.title << "\" first_row_ms=" << firstRowMs.load() << '\n';
            return firstRowMs.load() < 0 ? 1 : 0;
        }
        if (run.outcome() != qr::ReportRun::Outcome::Succeeded) {
            err << run.errorMessage() << '\n';
            return 1;
        }
        out << "report=\"" << report.title << "\" rows=" << run.rowCount() << " ms=" << elapsed
            << " open_ms=" << openingMs << " peak_kib=" << statusKiB("VmHWM:");
        if (mode == u"layout") {
            QElapsedTimer again;
            again.start();
            CountingSink reread;
            document->replay(reread);
            out << " pages=" << document->pagesMade() << " reread_ms=" << again.elapsed();
        }
        if (mode == u"xlsx") {
            // The read-back that the workbook made before the file took its place, once more on
            // its own: its share of the time above. Given no sheet's last row, it stops once the
            // first sheet, nearly all of the package, has been inflated and its CRC compared.
            QElapsedTimer again;
            again.start();
            (void)qr::XlsxPackageCheck(parser.value(outOption), {}).fault();
            out << " readback_ms=" << again.elapsed();
        }
        if (mode == u"pdf") {
            out << " pages=" << pages.load() << " pages_per_s="
                << QString::number(pages.load() * 1000.0 / qMax<qint64>(elapsed, 1), 'f', 1);
            out << " outline_ms=" << outlineMs(parser.value(outOption), pages.load());
        }
        out << '\n';
    } catch (const rtl::Exception& failure) {
        err << failure.message() << '\n';
        return 1;
    }
    return 0;
}
