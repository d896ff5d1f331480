// The reports of code KSV714 as the report screen runs them: the definition file of reports/,
// the report designer dialog raising the screen's hook, a generated data set of 2,000
// apportionment rows, and every row and total checked against a direct query of the same filter.
// Built three times: on a SQLite file of its own, (KSV714_ON_FIREBIRD) on a database of its own on
// the Firebird test server, and (KSV714_ON_ODBC) on a database of its own on the PostgreSQL test
// server, reached through ODBC.

#include "Ksv714Check.h"

#include "PdfText.h"
#include "ReportDialogDefinition.h"
#include "SampleDatabase.h"
#include "SqlScript.h"

#include "db/SqlPlaceholders.h"
#include "qr/DrillRequest.h"
#include "qr/GroupColumns.h"
#include "qr/QrUnits.h"
#include "qr/ReportDefinitionFile.h"
#include "qr/ReportDocument.h"
#include "qr/ReportOutput.h"
#include "qr/ReportRun.h"
#include "qr/TReportDesignerDialog.h"

#ifdef KSV714_ON_FIREBIRD
#include "FirebirdTestServer.h"
#include "OwnFirebirdDatabase.h"
#endif
#ifdef KSV714_ON_ODBC
#include "PostgresTestServer.h"
#endif

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <optional>

using qr::TReportDesignerDialog;
using reportstest::ScreenFilter;

// QTest::addColumn and QFETCH carry the filter inside a QVariant, which needs the type declared to
// the meta-object system. The macro specialises a Qt template, so it has to stand at global scope,
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(ScreenFilter)

namespace {

// Counts apportionment rows (RATEIO), not titles. The generator gets it as --rows, and the server
// builds also compare it with the number of shares read back.
constexpr qint64 kShareRows = 2000;
// A fixed seed makes each run produce the same data, which the checks for non-empty results rely
// on. The server builds pass it a second time to make the SQLite file they compare with.
constexpr std::uint64_t kSeed = 714;

const QString kByCostCentre = QStringLiteral("Rateio de Despesas/Receitas por Centro de Custo");
const QString kByBranch = QStringLiteral("Rateio de Despesas/Receitas por Filial");
const QString kSummary = QStringLiteral("Resumo de Despesas/Receitas por Empresa");

// In upper case, because the names found in queries and filter items are put in upper case before
// they are looked up here. A parameter added to the screen's hook has to be added here too, or the
// comparison with the declared names fails.
const QStringList kAllNine = {"DATVENIN", "DATVENFIN", "CDEMPRESA", "CDFILILANC", "CENTCUST",
                              "STATUS",   "TVALOR",    "VALORINI",  "VALORFIM"};

// Each code stands between its own pair of underscores, so two neighbours have two between them. A
// query can then look for "_01_" as a whole.
const QString kAllCompanies = QStringLiteral("_01__02__03__04__05_");

// The order each apportionment report promises, which its groups depend on.
QStringList orderOf(const QString& title)
{
    // The title's id and the share's sequence number come last to settle ties: two titles may
    // agree in due date, company and number, and the rows are compared position by position.
    const QStringList within = {"T.DTVENC", "T.CDEMPRESA", "T.NRTITULO", "T.IDTITULO",
                                "R.NRSEQUENCIA"};
    // The report by branch is sorted by branch first and by cost centre inside it. Any other
    // title, the one by cost centre in practice, takes the cost centre alone in front.
    if (title == kByBranch)
        return QStringList{"R.CDFILILANC", "R.CDCENTCUST"} + within;
    return QStringList{"R.CDCENTCUST"} + within;
}

// Branches, cost centres and status stay at "T" and both value edits at "0,00", the defaults of
// ScreenFilter, so a filter made here restricts due dates and companies and nothing else until the
// caller changes it.
ScreenFilter filterOf(QDate from, QDate to, QString companies)
{
    ScreenFilter filter;
    filter.from = from;
    filter.to = to;
    filter.companies = std::move(companies);
    return filter;
}

} // namespace

class TestKsv714Reports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The units are initialised before the first use of the catalogue or the dialog, in the
        // order listed; cleanupTestCase() finalises them in reverse.
        for (const rtl::UnitEntry& unit : qr::Units())
            unit.initialization();
        QVERIFY(output_.isValid());
        // The loader reports a bad definition by an exception. Caught here, its message becomes
        // the reason for the failure, and QFAIL ends the set-up so that no test runs with an empty
        // catalogue.
        try {
            catalog_ = qr::ReportDefinitionFile(testsupport::sourcePath("reports")).load("KSV714");
        } catch (const rtl::Exception& error) {
            QFAIL(qPrintable(error.message()));
        }
        QVERIFY(openDatabase());

        screen_.emplace();
        dialog_ = testsupport::ReadReportDialogDefinition(&*screen_);
        QVERIFY(dialog_);
        dialog_->SetConnectionName(database_.connectionName());
    }

    void cleanupTestCase()
    {
        // The order matters. The screen goes while the connection is still there, and then
        // database_ gives up its handle, because QSqlDatabase::removeDatabase() expects that no
        // copy of the connection is in use any more.
        screen_.reset();
        database_ = QSqlDatabase();
#ifdef KSV714_ON_FIREBIRD
        // The database goes before its server: its destructor runs isql-fb against that server to
        // drop it, and also removes the connection that open() registered.
        own_.reset();
        server_.reset();
#elif defined(KSV714_ON_ODBC)
        // PostgreSQL refuses to drop a database that still has sessions, so the connection is
        // removed before dropDatabase() is called. A failed drop is only a warning, as the tests
        // have already given their results by then.
        QSqlDatabase::removeDatabase(kConnection);
        QString error;
        if (!server_->dropDatabase(kOwnDatabase, error))
            qWarning("%s", qPrintable(error));
        server_.reset();
#else
        QSqlDatabase::removeDatabase(kConnection);
#endif
        // Last to first, so that a unit is finalised before the ones initialised ahead of it,
        // which it may depend on.
        const auto units = qr::Units();
        for (auto unit = units.rbegin(); unit != units.rend(); ++unit)
            unit->finalization();
    }

    void fileHoldsTheThreeReports()
    {
        QCOMPARE(catalog_.titles(), (QStringList{kByCostCentre, kByBranch, kSummary}));
    }

    // A drill from company 01 of the summary runs the report by cost centre with the summary's
    // filter and the companies narrowed to 01: the parameters and the rows the screen's own run
    // gives with only 01 chosen.
    void aDrillFromTheSummaryIsTheScreensRunOfThatCompany()
    {
        const qr::ReportDefinition* summary = catalog_.find(kSummary);
        QVERIFY(summary);
        QCOMPARE(summary->drill.report, kByCostCentre);
        // Twelve months across the turn of the year, every company, settled titles only. The
        // status has to survive the drill while the company list is replaced, which the parameter
        // comparison below would show.
        ScreenFilter filter = filterOf(QDate(2024, 4, 1), QDate(2025, 3, 31), kAllCompanies);
        filter.status = QStringLiteral("B");
        screen_->filter = filter;
        // Prepare() raises the screen's hook and hands back the request, so the test can run it
        // step by step and reuse it for the drill. An empty optional means that no request was
        // made.
        std::optional<qr::ReportRequest> request = dialog_->Prepare(*summary);
        QVERIFY(request);
        request->drillReport = *catalog_.find(kByCostCentre);

        // The document is shared with the sink and so outlives the run, which ends with the inner
        // block. The outline is read after that, when nothing writes to the document any longer.
        auto document = std::make_shared<qr::ReportDocument>(request->report, QStringList());
        {
            qr::ReportRun run(request->report, request->dialect, request->connection,
                              request->params);
            run.addSink(std::make_unique<qr::ReportDocumentSink>(document));
            run.start();
            // The run works apart from this call, so the test waits up to two minutes. The outcome
            // is checked separately, since a run can also finish by failing.
            QVERIFY(run.wait(120'000));
            QCOMPARE(run.outcome(), qr::ReportRun::Outcome::Succeeded);
        }
        const QList<qr::OutlineEntry> companies = document->outline().entries();
        // kAllCompanies holds five codes, and each must have settled titles in these months to
        // head an entry. Company 01 comes first and is the one drilled into.
        QCOMPARE(companies.size(), 5);
        QCOMPARE(companies[0].code, QStringLiteral("01"));
        const qr::ReportRequest drilled = qr::DrillRequest::make(*request, companies[0]);
        QCOMPARE(drilled.report.title, kByCostCentre);
        QCOMPARE(drilled.caption, QStringLiteral("Empresa: %1").arg(companies[0].shown));

        // The same filter with "_01_" as its company list is what an operator would choose on the
        // screen to get the drilled report directly.
        ScreenFilter one = filter;
        one.companies = QStringLiteral("_01_");
        screen_->filter = one;
        const std::optional<qr::ReportRequest> fromScreen =
            dialog_->Prepare(*catalog_.find(kByCostCentre));
        QVERIFY(fromScreen);
        QCOMPARE(drilled.dialect, fromScreen->dialect);
        QCOMPARE(drilled.params.Count(), fromScreen->params.Count());
        // Names and values are compared position by position, so the drill has to keep the order
        // of the parameters too. The counts are checked first, which keeps the index within both
        // lists.
        for (int i = 0; i < drilled.params.Count(); ++i) {
            QCOMPARE(drilled.params[i].Name().toUnicode(),
                     fromScreen->params[i].Name().toUnicode());
            QCOMPARE(drilled.params[i].toSqlValue(), fromScreen->params[i].toSqlValue());
        }

        const QString drilledCsv = output_.filePath("detalhe.csv");
        const QString screenCsv = output_.filePath("tela.csv");
        QVERIFY(qr::ReportOutput::exportCsv(drilled, drilledCsv, nullptr));
        QVERIFY(qr::ReportOutput::exportCsv(*fromScreen, screenCsv, nullptr));
        const QStringList rows = reportstest::csvRows(drilledCsv);
        // Two empty exports would be equal as well, so there must be at least one row before the
        // comparison means anything.
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows, reportstest::csvRows(screenCsv));
        // The direct query is a third reading, independent of the dialog: the drill and the screen
        // could agree with each other and both be wrong.
        QCOMPARE(rows, expectedOf(*catalog_.find(kByCostCentre), one).rows);
        QVERIFY(QFile::remove(drilledCsv));
        QVERIFY(QFile::remove(screenCsv));
    }

    // Each query of every report takes every parameter the screen writes, on every dialect, and
    // its filter block names each one it takes (TVALOR only says whether the range applies).
    void everyQueryTakesTheWholeFilter()
    {
        // Faults are gathered and reported together at the end, so one run names every missing
        // parameter of every report instead of stopping at the first.
        QStringList faults;
        for (const qr::ReportDefinition& report : catalog_.reports) {
            // A report holds several queries under a key each, and the key goes into the message
            // to tell which one lacks the parameter.
            for (auto query = report.queries.begin(); query != report.queries.end(); ++query) {
                QSet<QString> taken;
                for (const db::SqlPlaceholder& placeholder : db::FindPlaceholders(query.value()))
                    taken.insert(placeholder.name.toUpper());
                for (const QString& name : kAllNine) {
                    if (!taken.contains(name))
                        faults << QStringLiteral("%1 (%2) não usa %3")
                                      .arg(report.title, query.key(), name);
                }
            }
            QStringList printed;
            for (const qr::FilterItem& item : report.filter)
                printed << item.parameter.toUpper();
            for (const QString& name : kAllNine) {
                if (name != u"TVALOR" && !printed.contains(name))
                    faults
                        << QStringLiteral("%1: o cabeçalho não mostra %2").arg(report.title, name);
            }
            // The reverse check: an item of the filter block whose parameter the screen does not
            // write would have no value to print.
            for (const QString& name : std::as_const(printed)) {
                if (!kAllNine.contains(name))
                    faults << QStringLiteral("%1: o cabeçalho mostra %2, que a tela não escreve")
                                  .arg(report.title, name);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // For each report, each filter field set to a value that leaves rows out of what the wider
    // filter gives (so a report that ignored it would show the wider rows), and a few mixes.
    void rowsMatchADirectQuery_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<ScreenFilter>("filter");
        QTest::addColumn<bool>("rowsExpected");

        const ScreenFilter wide = wideFilter();
        struct Case {
            const char* name;
            ScreenFilter filter;
            bool rowsExpected;
        };
        QList<Case> cases;
        // Each narrowed case changes a fresh copy of the wide filter, so a wrong result points at
        // one field. All of them expect rows: an empty result would prove little about the field.
        const auto narrowed = [&](const char* name, auto change) {
            ScreenFilter filter = wide;
            change(filter);
            cases.append({name, filter, true});
        };
        // Leaves the last ten months of the two years, March to December 2025; the next case keeps
        // the first nine, January to September 2024. Together they test each end of the period by
        // itself.
        narrowed("due from", [](ScreenFilter& f) { f.from = QDate(2025, 3, 1); });
        narrowed("due until", [](ScreenFilter& f) { f.to = QDate(2024, 9, 30); });
        narrowed("companies", [](ScreenFilter& f) { f.companies = "_02__04_"; });
        narrowed("branches", [](ScreenFilter& f) { f.branches = "_0002_"; });
        narrowed("cost centres", [](ScreenFilter& f) { f.costCentres = "_0100__0300_"; });
        narrowed("status settled", [](ScreenFilter& f) { f.status = "B"; });
        narrowed("status discounted", [](ScreenFilter& f) { f.status = "D"; });
        narrowed("status open", [](ScreenFilter& f) { f.status = "A"; });
        narrowed("status planned", [](ScreenFilter& f) { f.status = "P"; });
        // Both ends are needed here. With the end left at "0,00" the edits no longer both read
        // zero, so the range would apply as 1.000,00 to 0,00 and match nothing. The high end
        // stands for no upper limit.
        narrowed("net value from", [](ScreenFilter& f) {
            f.valueFrom = "1.000,00";
            f.valueTo = "99.999.999,99";
        });
        // The start stays at "0,00". The range is switched off only when both edits read zero, so
        // this one applies and runs from 0,00 to 500,00.
        narrowed("net value until", [](ScreenFilter& f) { f.valueTo = "500,00"; });

        ScreenFilter quarter = filterOf(QDate(2024, 4, 1), QDate(2024, 6, 30), "_02__04_");
        quarter.status = "B";
        cases.append({"a quarter, JOAO's companies, settled", quarter, true});

        // What the screen writes for JOAO, who works restricted to branch 0002.
        ScreenFilter joao = filterOf(QDate(2024, 1, 1), QDate(2024, 12, 31), "_02__04_");
        joao.branches = "_0002_";
        cases.append({"JOAO in 2024", joao, true});

        // Two code lists and a status at once, over 2024 alone: conditions that work singly must
        // also hold when joined.
        ScreenFilter lists = filterOf(QDate(2024, 1, 1), QDate(2024, 12, 31), kAllCompanies);
        lists.branches = "_0002_";
        lists.costCentres = "_0100__0300_";
        lists.status = "A";
        cases.append({"branch and cost-centre lists, open", lists, true});

        // Both ends carry a thousands dot, so the query has to read "1.000,00" as one thousand and
        // not as one.
        ScreenFilter thousands = filterOf(QDate(2025, 1, 1), wide.to, kAllCompanies);
        thousands.valueFrom = "1.000,00";
        thousands.valueTo = "5.000,00";
        cases.append({"value range with thousands dots", thousands, true});

        // A typed zero start with an end of 150,50 keeps the range on, and the cents of the end
        // have to count.
        ScreenFilter fromZero = filterOf(wide.from, wide.to, "_03_");
        fromZero.valueFrom = "0,00";
        fromZero.valueTo = "150,50";
        fromZero.status = "P";
        cases.append({"value range from zero, planned", fromZero, true});

        // The start edit left empty: the hook hands its empty text on, which means zero, on
        // every database (Firebird refuses to cast '' to NUMERIC unless the query minds it).
        ScreenFilter emptyStart = wide;
        emptyStart.valueFrom = QString();
        emptyStart.valueTo = "150,00";
        cases.append({"start value empty, end value typed", emptyStart, true});

        // No company "010" exists, but "01" and "10" stand inside it: only a test of the code
        // between its two "_" keeps them from matching.
        ScreenFilter holdsOtherCodes = filterOf(wide.from, wide.to, "_010_");
        cases.append({"a code that holds other codes", holdsOtherCodes, false});

        // Eighteen filters, eleven narrowed and seven mixed, for each of three reports give 54
        // rows of test data. The report's title goes into the row name because the same filter
        // names come back for each report.
        for (const QString& title : {kByCostCentre, kByBranch, kSummary}) {
            for (const Case& entry : std::as_const(cases))
                QTest::addRow("%s: %s", qPrintable(title), entry.name)
                    << title << entry.filter << entry.rowsExpected;
        }
    }

    void rowsMatchADirectQuery()
    {
        QFETCH(QString, title);
        QFETCH(ScreenFilter, filter);
        QFETCH(bool, rowsExpected);
        const qr::ReportDefinition* report = catalog_.find(title);
        QVERIFY(report);
        // Set before Run(), which raises the hook that turns this filter into parameters.
        screen_->filter = filter;
        const QString csv = output_.filePath("relatorio.csv");

        QVERIFY(dialog_->Run(*report, TReportDesignerDialog::Output::Csv, csv));

        // Both lists are sorted because only the set of names matters here, not the order in which
        // the hook met them. The hook's record is also proof that it was raised at all.
        QStringList declared = screen_->declared;
        declared.sort();
        QStringList nine = kAllNine;
        nine.sort();
        QCOMPARE(declared, nine);
        const reportstest::Expected expected = expectedOf(*report, filter);
        // Checked against the direct query before the export is looked at, so a data set that no
        // longer has rows for a case fails here instead of comparing two empty lists.
        QCOMPARE(!expected.rows.isEmpty(), rowsExpected);
        // The filter leaves out some of what the wide one gives: a report that ignored it
        // would give the wide rows.
        QVERIFY(expected.rows != expectedOf(*report, wideFilter()).rows);
        QCOMPARE(reportstest::csvRows(csv), expected.rows);
        QVERIFY(QFile::remove(csv));

        // The spreadsheet: the same rows, each with its groups' cells, and the same totals.
        const QString xlsx = output_.filePath("relatorio.xlsx");
        QVERIFY(dialog_->Run(*report, TReportDesignerDialog::Output::Xlsx, xlsx));
        const reportstest::SheetContent sheet = reportstest::xlsxContent(xlsx, *report);
        QVERIFY2(sheet.faults.isEmpty(), qPrintable(sheet.faults.join('\n')));
        QCOMPARE(sheet.rows, expected.rows);
        // A total missing from the sheet reads as -1 while a missing expected one reads as 0. So
        // where no row matches, as with "_010_", the sheet must still show a total of zero;
        // leaving it out fails.
        for (const QString& field : report->totals)
            QVERIFY2(sheet.totals.value(field, -1) == expected.totals.value(field),
                     qPrintable(field));
        QVERIFY(QFile::remove(xlsx));
    }

    // The CSV, the XLSX and the PDF of one filter hold the same rows of data, the same subtotals
    // and the same grand totals.
    void everyOutputHoldsTheSameRowsAndTotals_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<ScreenFilter>("filter");
        ScreenFilter quarter = filterOf(QDate(2024, 4, 1), QDate(2024, 6, 30), "_02__04_");
        quarter.status = "B";
        ScreenFilter joao = filterOf(QDate(2024, 1, 1), QDate(2024, 12, 31), "_02__04_");
        joao.branches = "_0002_";
        for (const QString& title : {kByCostCentre, kByBranch, kSummary}) {
            QTest::addRow("%s: a quarter, settled", qPrintable(title)) << title << quarter;
            QTest::addRow("%s: JOAO in 2024", qPrintable(title)) << title << joao;
        }
    }

    void everyOutputHoldsTheSameRowsAndTotals()
    {
        QFETCH(QString, title);
        QFETCH(ScreenFilter, filter);
        const qr::ReportDefinition* report = catalog_.find(title);
        QVERIFY(report);
        screen_->filter = filter;
        const QString csv = output_.filePath("mesmo.csv");
        const QString xlsx = output_.filePath("mesmo.xlsx");
        const QString pdf = output_.filePath("mesmo.pdf");
        QVERIFY(dialog_->Run(*report, TReportDesignerDialog::Output::Csv, csv));
        QVERIFY(dialog_->Run(*report, TReportDesignerDialog::Output::Xlsx, xlsx));
        QVERIFY(dialog_->Run(*report, TReportDesignerDialog::Output::Pdf, pdf));

        const QStringList rows = reportstest::csvRows(csv);
        // With fewer than two rows the comparison could not tell whether the outputs keep the same
        // order.
        QVERIFY(rows.size() >= 2);
        const reportstest::SheetContent sheet = reportstest::xlsxContent(xlsx, *report);
        QVERIFY2(sheet.faults.isEmpty(), qPrintable(sheet.faults.join('\n')));
        QCOMPARE(sheet.rows, rows);

        // The page's rows of data, in order: the lines that start as a row does (a company, a
        // title and its due date; in the summary, a status and a count).
        const QStringList pages = qrtest::pdfPages(pdf);
        QVERIFY2(!pages.isEmpty() && !pages.first().startsWith("pdftotext:"),
                 qPrintable(pages.value(0)));
        // Matches a company of two digits, a title of six digits with its part after the slash,
        // and a full due date, such as "02 000123/1 15/04/2024 ". Headings, subtotals and page
        // footers do not have this start, so they are left out of the comparison.
        static const QRegularExpression kShareLine(
            QStringLiteral("^\\s*\\d{2}\\s+\\d{6}/\\d+\\s+\\d{2}/\\d{2}/\\d{4}\\s"));
        // A summary row starts with its status label and then a count, such as "Baixada 12". The
        // digit is required so that a label standing alone in other text is not taken for a row.
        static const QRegularExpression kSummaryLine(
            QStringLiteral("^\\s*(Baixada|Descontada|Em aberto|Planejada)\\s+\\d"));
        const QRegularExpression& rowLine = title == kSummary ? kSummaryLine : kShareLine;
        QStringList printed;
        for (const QString& page : pages) {
            for (const QString& line : page.split('\n')) {
                // simplified() turns each run of blanks in the page's layout into one, the form in
                // which pageRow() gives the expected row.
                if (rowLine.match(line).hasMatch())
                    printed << line.simplified();
            }
        }
        QStringList expected;
        for (const QString& row : rows)
            expected << reportstest::pageRow(row, *report);
        QCOMPARE(printed, expected);

        // Each subtotal and the grand totals, as the sheet holds them, on the page.
        const QString text = pages.join(' ').simplified();
        // The count and the search work together: each subtotal of the sheet must be on the page,
        // and the equal number rules out extra ones. The pages were joined into one line of single
        // blanks, so a subtotal broken over two lines is still found.
        QCOMPARE(text.count("Subtotal "), sheet.subtotals.size());
        for (const QString& subtotal : sheet.subtotals)
            QVERIFY2(text.contains(subtotal), qPrintable(subtotal));
        // Builds the whole line of grand totals in the order of report->totals, so a right amount
        // under the wrong column fails. Money goes from cents to the form "1.234,56"; a count gets
        // the pt-BR grouping only, such as "1.234".
        QStringList totals{"Total geral"};
        for (const QString& field : report->totals) {
            const qr::ReportColumn& column = report->columns[report->columnIndex(field)];
            QVERIFY2(sheet.totals.contains(field), qPrintable(field));
            totals << (column.format == qr::FieldFormat::Money
                           ? reportstest::pageMoney(sheet.totals.value(field))
                           : QLocale(QLocale::Portuguese, QLocale::Brazil)
                                 .toString(sheet.totals.value(field)));
        }
        QVERIFY2(text.contains(totals.join(' ')), qPrintable(totals.join(' ') + "\n" + text));
        // The CSV's own cells add up to those totals.
        const qsizetype groupCells = qr::GroupColumns(*report).size();
        for (const QString& field : report->totals) {
            // A CSV row starts with the groups' cells and the report's columns follow. With one
            // group cell, for example, the column of index 4 is cell 5.
            const qsizetype column = groupCells + report->columnIndex(field);
            qint64 sum = 0;
            for (const QString& row : rows) {
                const QString cell = row.split(';').value(column);
                // An empty cell adds nothing. Converting it would also give zero, but skipping it
                // says that a blank amount is expected here.
                if (cell.isEmpty())
                    continue;
                // "1234,56" becomes 1234.56, is multiplied by 100 and rounded to 123456. The
                // rounding matters because such a product may come out slightly below the whole
                // number in binary. The CSV form has no thousands dots, so replacing the comma is
                // enough.
                sum += report->columns[column - groupCells].format == qr::FieldFormat::Money
                           ? qRound64(QLocale::c().toDouble(QString(cell).replace(',', '.')) * 100)
                           : cell.toLongLong();
            }
            QCOMPARE(sum, sheet.totals.value(field));
        }
        for (const QString& file : {csv, xlsx, pdf})
            QVERIFY(QFile::remove(file));
    }

    // The page: title, the filter the screen set, one header and subtotal per cost centre, and
    // the grand totals of the direct query, in the pt-BR form.
    void pdfShowsFilterSubtotalsAndTotals()
    {
        const qr::ReportDefinition* report = catalog_.find(kByCostCentre);
        QVERIFY(report);
        ScreenFilter filter = filterOf(QDate(2024, 4, 1), QDate(2024, 6, 30), "_02__04_");
        filter.status = "B";
        screen_->filter = filter;
        const QString pdf = output_.filePath("relatorio.pdf");

        QVERIFY(dialog_->Run(*report, TReportDesignerDialog::Output::Pdf, pdf));

        const QStringList pages = qrtest::pdfPages(pdf);
        QVERIFY(!pages.isEmpty());
        QVERIFY2(!pages.first().startsWith("pdftotext:"), qPrintable(pages.first()));
        // Joined by line breaks, unlike the text of the test above, because the footers are
        // searched line by line here.
        const QString all = pages.join('\n');
        QVERIFY(pages.first().contains(kByCostCentre));
        // The header shows the filter in words: the list "_02__04_" as "02, 04", a list left at
        // "T" as "Todas" and the status "B" as "Baixadas".
        for (const char* entry :
             {"Vencimento de: 01/04/2024", "até: 30/06/2024", "Empresas: 02, 04", "Filiais: Todas",
              "Centros de custo: Todas", "Status: Baixadas"})
            QVERIFY2(pages.first().contains(entry), qPrintable(entry));

        // Each cost centre's subtotals, from the direct query's rows of that centre.
        QSqlQuery centres(database_);
        // Goes through every cost centre of the table, so that one without matching rows is
        // checked too: its heading must not appear anywhere.
        QVERIFY(centres.exec("SELECT CDCENTCUST, NMCENTCUST FROM CENTCUST ORDER BY CDCENTCUST"));
        int groups = 0;
        while (centres.next()) {
            // Narrowing the filter to one centre makes the grand totals of the direct query equal
            // to that centre's subtotal in the report.
            ScreenFilter one = filter;
            one.costCentres = "_" + centres.value(0).toString() + "_";
            const reportstest::Expected sums =
                reportstest::expectedShares(database_, *report, one, orderOf(kByCostCentre));
            const QString group =
                QStringLiteral("Centro de Custo: %1 - %2")
                    .arg(centres.value(0).toString(), centres.value(1).toString());
            if (sums.rows.isEmpty()) {
                QVERIFY2(!all.contains(group), qPrintable(group));
                continue;
            }
            ++groups;
            // The centre's name and both amounts are asked for together, so an amount printed for
            // another centre does not count as a match.
            const QString footer = qrtest::lineWith(
                all, {"Subtotal " + group, reportstest::pageMoney(sums.totals.value("VLDESPESA")),
                      reportstest::pageMoney(sums.totals.value("VLRECEITA"))});
            QVERIFY2(!footer.isEmpty(), qPrintable(group));
        }
        // One centre alone would have a subtotal equal to the grand total and show nothing about
        // the grouping.
        QVERIFY(groups >= 2);

        const reportstest::Expected expected =
            reportstest::expectedShares(database_, *report, filter, orderOf(kByCostCentre));
        const QString totals = qrtest::lineWith(
            pages.last(),
            {"Total geral", reportstest::pageMoney(expected.totals.value("VLDESPESA")),
             reportstest::pageMoney(expected.totals.value("VLRECEITA"))});
        QVERIFY2(!totals.isEmpty(), qPrintable(pages.last()));
    }

    // The summary's expenses and revenues are the detail reports' totals for the same filter,
    // with or without branch and cost-centre lists: every title of the sample is wholly shared
    // out, and under a list the summary adds the shares the detail reports list.
    void theSummaryAddsUpAsTheDetailReports_data()
    {
        QTest::addColumn<ScreenFilter>("filter");
        QTest::newRow("everything") << wideFilter();
        ScreenFilter joao = filterOf(QDate(2024, 1, 1), QDate(2024, 12, 31), "_02__04_");
        joao.branches = "_0002_";
        QTest::newRow("JOAO in 2024") << joao;
        // The value range tests the title's net value while the cost-centre list picks shares. A
        // title can therefore pass the range and still add only part of its value.
        ScreenFilter lists = wideFilter();
        lists.costCentres = "_0100__0300_";
        lists.valueFrom = "100,00";
        lists.valueTo = "5.000,00";
        QTest::newRow("cost centres and a value range") << lists;
    }

    void theSummaryAddsUpAsTheDetailReports()
    {
        QFETCH(ScreenFilter, filter);
        screen_->filter = filter;
        // Filled by the first loop, under the title and then the field, and compared once all
        // three reports have run.
        QMap<QString, QMap<QString, qint64>> totals; // by report
        for (const QString& title : {kByCostCentre, kByBranch, kSummary}) {
            const qr::ReportDefinition* report = catalog_.find(title);
            QVERIFY(report);
            const QString xlsx = output_.filePath("soma.xlsx");
            QVERIFY(dialog_->Run(*report, TReportDesignerDialog::Output::Xlsx, xlsx));
            const reportstest::SheetContent sheet = reportstest::xlsxContent(xlsx, *report);
            QVERIFY2(sheet.faults.isEmpty(), qPrintable(sheet.faults.join('\n')));
            totals[title] = sheet.totals;
            QVERIFY(QFile::remove(xlsx));
        }
        for (const char* field : {"VLDESPESA", "VLRECEITA"}) {
            // A field missing from the sheet reads as zero, and three zeros would be equal. Asking
            // for a positive amount keeps the two comparisons below from passing on nothing.
            QVERIFY(totals[kSummary].value(field) > 0);
            QCOMPARE(totals[kSummary].value(field), totals[kByCostCentre].value(field));
            QCOMPARE(totals[kSummary].value(field), totals[kByBranch].value(field));
        }
    }

    // JOAO works restricted to branch 0002: the screen writes that branch alone. His summary for
    // 2024 adds branch 0002's shares of his companies' titles, and every page says the branch.
    void restrictedOperatorsSummaryAddsHisBranchOnly()
    {
        const qr::ReportDefinition* report = catalog_.find(kSummary);
        QVERIFY(report);
        ScreenFilter joao = filterOf(QDate(2024, 1, 1), QDate(2024, 12, 31), "_02__04_");
        joao.branches = "_0002_";
        screen_->filter = joao;
        const QString pdf = output_.filePath("joao.pdf");

        QVERIFY(dialog_->Run(*report, TReportDesignerDialog::Output::Pdf, pdf));

        // Written out by hand instead of using expectedSummary(), so the branch rule is checked
        // without the shared helper. It adds shares (VLRATEIO), not title values, in whole cents.
        // DISTINCT is needed because one title can have several shares in the same branch and must
        // be counted once.
        QSqlQuery shares(database_);
        QVERIFY(shares.prepare(
            "SELECT T.TPTITULO, CAST(ROUND(SUM(R.VLRATEIO) * 100, 0) AS BIGINT), "
            "COUNT(DISTINCT T.IDTITULO) FROM RATEIO R JOIN TITULO T ON T.IDTITULO = R.IDTITULO "
            "WHERE R.CDFILILANC = '0002' AND T.CDEMPRESA IN ('02', '04') "
            "AND T.DTVENC BETWEEN ? AND ? GROUP BY T.TPTITULO"));
        // SQLite has no date type of its own, so the limits go as ISO text, which sorts in date
        // order and suits BETWEEN. The servers get real dates.
        const bool sqlite = database_.driverName() == QLatin1String("QSQLITE");
        shares.addBindValue(sqlite ? QVariant("2024-01-01") : QVariant(QDate(2024, 1, 1)));
        shares.addBindValue(sqlite ? QVariant("2024-12-31") : QVariant(QDate(2024, 12, 31)));
        QVERIFY2(shares.exec(), qPrintable(shares.lastError().text()));
        QMap<QString, qint64> cents;
        qint64 titles = 0;
        while (shares.next()) {
            // Trimmed so that the keys are the bare letters "D" and "R" even if the column comes
            // padded with blanks.
            cents[shares.value(0).toString().trimmed()] = shares.value(1).toLongLong();
            // The counts of the two groups can be added without counting a title twice, as the
            // type belongs to the title and each title falls into one group.
            titles += shares.value(2).toLongLong();
        }
        QVERIFY(cents.value("D") > 0 && cents.value("R") > 0);

        const QStringList pages = qrtest::pdfPages(pdf);
        QVERIFY2(!pages.isEmpty() && !pages.first().startsWith("pdftotext:"),
                 qPrintable(pages.value(0)));
        for (const QString& page : pages)
            QVERIFY2(page.contains("Filiais: 0002"), qPrintable(page));
        const QString all = pages.join('\n');
        // The totals line holds the number of titles, the expenses (D), the revenues (R) and the
        // balance, R minus D. Expenses of 300,00 and revenues of 200,00 would give a balance of
        // -100,00.
        const QString totals = qrtest::lineWith(
            all,
            {"Total geral", QLocale(QLocale::Portuguese, QLocale::Brazil).toString(titles),
             reportstest::pageMoney(cents.value("D")), reportstest::pageMoney(cents.value("R")),
             reportstest::pageMoney(cents.value("R") - cents.value("D"))});
        QVERIFY2(!totals.isEmpty(), qPrintable(all));
        QVERIFY(QFile::remove(pdf));
    }

    // Only the summary by company ends with a chart page: its expenses and revenues per company
    // as the direct query sums them, counted in "Página X de Y"; the other reports end with
    // their grand totals.
    void onlyTheSummaryEndsWithAChartPage()
    {
        for (const QString& title : {kByCostCentre, kByBranch, kSummary}) {
            const qr::ReportDefinition* report = catalog_.find(title);
            QVERIFY(report);
            // Three of the five companies, so the chart has several bars while company codes 02
            // and 04 stay out.
            const ScreenFilter filter =
                filterOf(QDate(2024, 1, 1), QDate(2024, 12, 31), "_01__03__05_");
            screen_->filter = filter;
            const QString pdf = output_.filePath("grafico.pdf");

            QVERIFY(dialog_->Run(*report, TReportDesignerDialog::Output::Pdf, pdf));

            const QStringList pages = qrtest::pdfPages(pdf);
            QVERIFY2(!pages.isEmpty() && !pages.first().startsWith("pdftotext:"),
                     qPrintable(pages.value(0)));
            // The page texts must be as many as the pages of the file, since the checks below take
            // the last text for the last page and use the count in the page number.
            QCOMPARE(qrtest::pdfPageCount(pdf), pages.size());
            const QString& last = pages.last();
            // With seven pages the last one has to say "Página 7 de 7", so a chart page left out
            // of the count would show here.
            QVERIFY(!qrtest::lineWith(last, {QStringLiteral("Página %1 de %1").arg(pages.size())})
                         .isEmpty());
            const bool chart = last.contains("Despesas e Receitas por Empresa");
            // Both comparisons run for each report: the chart's title is on the last page of the
            // summary and of no other, and the grand totals are on the last page of the others and
            // not of the summary.
            QCOMPARE(chart, title == kSummary);
            QCOMPARE(last.contains("Total geral"), title != kSummary);
            if (title != kSummary)
                continue;
            // The chart gets a page to itself, so the summary's grand totals end the page before
            // it.
            QVERIFY(pages[pages.size() - 2].contains("Total geral"));
            QVERIFY(!qrtest::lineWith(last, {"Despesas", "Receitas"}).isEmpty());
            QSqlQuery companies(database_);
            QVERIFY(companies.exec("SELECT CDEMPRESA FROM EMPRESA WHERE CDEMPRESA IN ('01', "
                                   "'03', '05') ORDER BY CDEMPRESA"));
            while (companies.next()) {
                // With one company in the filter, the totals of the direct query are the amounts
                // its bars must show.
                ScreenFilter one = filter;
                one.companies = "_" + companies.value(0).toString() + "_";
                const reportstest::Expected sums =
                    reportstest::expectedSummary(database_, *report, one);
                for (const char* field : {"VLDESPESA", "VLRECEITA"}) {
                    const QString amount = reportstest::pageMoney(sums.totals.value(field));
                    QVERIFY2(last.contains(amount), qPrintable(amount + "\n" + last));
                }
            }
            QVERIFY(QFile::remove(pdf));
        }
    }

#if !defined(KSV714_ON_FIREBIRD) && !defined(KSV714_ON_ODBC)
    // The spreadsheet prints as the report does: LibreOffice's PDF of it, by its page setup,
    // takes at most a fifth more pages than the report's own PDF. Skipped where LibreOffice is
    // not installed.
    void theSheetPrintsOnAboutTheReportsPages_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("by cost centre") << kByCostCentre;
        QTest::newRow("by branch") << kByBranch;
    }

    void theSheetPrintsOnAboutTheReportsPages()
    {
        // Looked up on the PATH. Skipping comes before the exports, so a machine without
        // LibreOffice does not spend time on them.
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QFETCH(QString, title);
        const qr::ReportDefinition* report = catalog_.find(title);
        QVERIFY(report);
        screen_->filter = wideFilter();
        const QString pdf = output_.filePath("paginas.pdf");
        const QString xlsx = output_.filePath("paginas.xlsx");
        QVERIFY(dialog_->Run(*report, TReportDesignerDialog::Output::Pdf, pdf));
        QVERIFY(dialog_->Run(*report, TReportDesignerDialog::Output::Xlsx, xlsx));
        const int reportPages = qrtest::pdfPageCount(pdf);
        // A short report would make the limit of one fifth meaningless: with four pages, a single
        // extra page would already break it.
        QVERIFY(reportPages > 10);

        // LibreOffice names its result after the input, so paginas.xlsx becomes paginas.pdf, the
        // name the report's own PDF already has in output_. A folder apart keeps the two from
        // overwriting each other, and it holds the profile as well.
        const QTemporaryDir converted;
        QVERIFY(converted.isValid());
        QProcess office;
        office.setProcessChannelMode(QProcess::MergedChannels);
        // A profile of its own, so that no other LibreOffice of the machine is in the way.
        office.start(soffice,
                     {"-env:UserInstallation=" +
                          QUrl::fromLocalFile(converted.filePath("perfil")).toString(),
                      "--headless", "--convert-to", "pdf", "--outdir", converted.path(), xlsx});
        if (!office.waitForFinished(300'000)) {
            // The process is killed and waited for before the test fails, so it is not still
            // writing to the temporary folder when that is removed.
            office.kill();
            office.waitForFinished(10'000);
            QFAIL("LibreOffice did not convert the sheet within 5 minutes");
        }
        QVERIFY2(office.exitStatus() == QProcess::NormalExit && office.exitCode() == 0,
                 office.readAll().constData());
        const int sheetPages = qrtest::pdfPageCount(converted.filePath("paginas.pdf"));
        qInfo("%s: report %d pages, sheet %d", qPrintable(title), reportPages, sheetPages);
        QVERIFY2(sheetPages > 0, office.readAll().constData());
        // The limit of a fifth more in whole numbers: for a report of 50 pages, a sheet of 60
        // passes (300 <= 300) and one of 61 fails (305 > 300).
        QVERIFY2(
            sheetPages * 5 <= reportPages * 6,
            qPrintable(QStringLiteral("%1 pages, the report %2").arg(sheetPages).arg(reportPages)));
    }
#endif

#if defined(KSV714_ON_FIREBIRD) || defined(KSV714_ON_ODBC)
    // Amounts reach the server's NUMERIC columns exactly: the same seed gives the same titles and
    // shares, to the cent, as a SQLite file.
    void sameSeedSameAmountsAsOnSqlite()
    {
        const QString file = output_.filePath("mesma-semente.sqlite");
        // Made inside this process with the same row count and seed that generate() gave the
        // external program for the server's database.
        sampledata::SampleDatabase::createSqliteFile(file, kShareRows, kSeed);
        QSqlDatabase sqlite = QSqlDatabase::addDatabase("QSQLITE", "ksv714-same-seed");
        sqlite.setDatabaseName(file);
        QVERIFY(sqlite.open());
        const QStringList onSqlite = amounts(sqlite);
        // Closed, and the handle replaced by an empty one, before the connection is removed,
        // because Qt warns about a connection that is still in use when it goes.
        sqlite.close();
        sqlite = QSqlDatabase();
        QSqlDatabase::removeDatabase("ksv714-same-seed");
        const QStringList onServer = amounts(database_);
        // Also catches a failed query: amounts() then returns one line with the error text, which
        // cannot match the 2,000 expected.
        QCOMPARE(onServer.size(), kShareRows);
        QCOMPARE(onServer, onSqlite);
    }
#endif

private:
    // Two years, every company, no other restriction.
    static ScreenFilter wideFilter()
    {
        return filterOf(QDate(2024, 1, 1), QDate(2025, 12, 31), kAllCompanies);
    }

    // The summary needs a query of its own. The two detail reports share one and differ in their
    // order, which orderOf() gives by title.
    reportstest::Expected expectedOf(const qr::ReportDefinition& report,
                                     const ScreenFilter& filter) const
    {
        if (report.title == kSummary)
            return reportstest::expectedSummary(database_, report, filter);
        return reportstest::expectedShares(database_, report, filter, orderOf(report.title));
    }

    // Each share with its title, amounts in whole cents: one text per share.
    static QStringList amounts(const QSqlDatabase& database)
    {
        QSqlQuery query(database);
        query.setForwardOnly(true);
        // Amounts are turned into whole cents by the server, because drivers may give decimals in
        // different forms: 12.50 becomes 1250 everywhere, while as text it could be "12.5" or
        // "12.50". The order by title and sequence lines up the two databases.
        if (!query.exec("SELECT T.IDTITULO, T.CDEMPRESA, T.NRTITULO, T.TPTITULO, T.DTVENC, "
                        "CAST(ROUND(T.VLLIQUIDO * 100, 0) AS BIGINT), T.STATUS, T.DSHISTORICO, "
                        "R.NRSEQUENCIA, R.CDFILILANC, R.CDCENTCUST, "
                        "CAST(ROUND(R.PCRATEIO * 100, 0) AS BIGINT), "
                        "CAST(ROUND(R.VLRATEIO * 100, 0) AS BIGINT) "
                        "FROM TITULO T JOIN RATEIO R ON R.IDTITULO = T.IDTITULO "
                        "ORDER BY T.IDTITULO, R.NRSEQUENCIA"))
            return {query.lastError().text()};
        QStringList rows;
        while (query.next()) {
            QStringList values;
            // Thirteen columns, with the due date at index 4; a change to the SELECT list has to
            // be followed in both numbers. The date is put in ISO form because one driver may give
            // text and another a date, and the trimming removes the padding of fixed-width
            // columns.
            for (int i = 0; i < 13; ++i)
                values << (i == 4 ? query.value(i).toDate().toString(Qt::ISODate)
                                  : query.value(i).toString().trimmed());
            rows << values.join('|');
        }
        return rows;
    }

    // The data set as ksv-sampledata writes it; false, with the reason told, when it cannot.
    static bool generate(const QStringList& target, const QString& password = {})
    {
        QProcess generator;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The password travels in the child's environment, so it does not show among the
        // command-line arguments. It is set even when empty, as for the SQLite build, which
        // replaces a value inherited from the caller.
        environment.insert("KSV_DB_PASSWORD", password);
        generator.setProcessEnvironment(environment);
        generator.setProcessChannelMode(QProcess::MergedChannels);
        generator.start(KSV_SAMPLEDATA, QStringList{"--rows", QString::number(kShareRows), "--seed",
                                                    QString::number(kSeed)} +
                                            target);
        const bool ran = generator.waitForFinished(120'000);
        const QString output = QString::fromUtf8(generator.readAll());
        // Covers a program that could not be started, one still running after two minutes, a crash
        // and an exit code other than zero. The merged output is printed as the reason.
        if (!ran || generator.exitStatus() != QProcess::NormalExit || generator.exitCode() != 0) {
            qWarning("ksv-sampledata: %s", qPrintable(output));
            return false;
        }
        return true;
    }

    // Each build fills a database and leaves database_ as an open connection named kConnection. On
    // failure the reason goes out as a warning and false makes initTestCase() fail.
    bool openDatabase()
    {
#ifdef KSV714_ON_FIREBIRD
        server_.emplace();
        if (!server_->isValid()) {
            qWarning("%s", qPrintable(server_->errorString()));
            return false;
        }
        const QSqlDatabase fixture = server_->open();
        if (!fixture.isOpen()) {
            qWarning("%s", qPrintable(fixture.lastError().text()));
            return false;
        }
        // The fixture's connection only lends its server and credentials; the generated rows go to
        // the new file and not to the shared database.
        own_.emplace(fixture, QStringLiteral("ksv714-reports.fdb"));
        if (!own_->isValid()) {
            qWarning("%s", qPrintable(own_->errorString()));
            return false;
        }
        // Over the seed's companies, branches and cost centres, which it brings up to its own.
        if (!generate({"--firebird", own_->address(), "--user", fixture.userName()},
                      fixture.password()))
            return false;
        database_ = own_->open(kConnection);
#elif defined(KSV714_ON_ODBC)
        server_.emplace();
        QString error;
        // The || skips createDatabase() on a server that did not start, and error is then still
        // empty. The message therefore comes from the server in that case and from error
        // otherwise.
        if (!server_->isValid() || !server_->createDatabase(kOwnDatabase, error)) {
            qWarning("%s", qPrintable(server_->isValid() ? error : server_->errorString()));
            return false;
        }
        const QString own = server_->connectionString(kOwnDatabase);
        // No schema script is run by this build, unlike the Firebird one, so the generator is
        // given --schema as well.
        if (!generate({"--odbc", own, "--schema", "--user", server_->userName()},
                      server_->password()))
            return false;
        database_ = QSqlDatabase::addDatabase("QODBC", kConnection);
        database_.setDatabaseName(own);
        database_.setUserName(server_->userName());
        database_.setPassword(server_->password());
        database_.open();
#else
        // The file lies in the temporary folder and goes with it, so this build has no database to
        // drop at the end.
        const QString file = output_.filePath("amostra.sqlite");
        if (!generate({"--sqlite", file}))
            return false;
        database_ = QSqlDatabase::addDatabase("QSQLITE", kConnection);
        database_.setDatabaseName(file);
        database_.open();
#endif
        // The one check for the three builds: the results of the open() calls above are not looked
        // at where they are made.
        if (!database_.isOpen())
            qWarning("%s", qPrintable(database_.lastError().text()));
        return database_.isOpen();
    }

    static inline const QString kConnection = QStringLiteral("ksv714-reports");
#ifdef KSV714_ON_ODBC
    static inline const QString kOwnDatabase = QStringLiteral("ksv714_reports");
#endif

    // Declared first and so destroyed last, after the members that may still use files in the
    // folder. It takes the exports of failed tests with it.
    QTemporaryDir output_;
#ifdef KSV714_ON_FIREBIRD
    std::optional<testsupport::FirebirdTestServer> server_;
    // Declared after server_, so it is destroyed before it even when cleanupTestCase() did not get
    // to reset the two.
    std::optional<reportstest::OwnFirebirdDatabase> own_;
#endif
#ifdef KSV714_ON_ODBC
    std::optional<testsupport::PostgresTestServer> server_;
#endif
    QSqlDatabase database_;
    qr::ReportCatalog catalog_;
    // Held in an optional so that initTestCase() can make it after the database is open and
    // cleanupTestCase() can end it before the connection goes.
    std::optional<reportstest::ScreenStandIn> screen_;
    TReportDesignerDialog* dialog_ = nullptr; // the screen's component
};

QTEST_MAIN(TestKsv714Reports)
#include "tst_ksv714reports.moc"
