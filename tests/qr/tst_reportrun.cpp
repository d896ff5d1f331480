/*
 * Runs whole reports against an SQLite database: a ReportRun works on a thread of its own and
 * passes the rows of its query to the sinks added before start(). The tests wait for its finished
 * signal, then check the outcome, the row count, the error text and the files left in the output
 * folder. They cover filtering, two outputs from one query, cancelling, failing and memory use.
 * Database and folder contents are renewed around each test, because several tests compare the
 * complete list of files.
 */
#include "ExpenseDatabase.h"
#include "PdfText.h"
#include "ReportFixtures.h"

#include "qr/CsvWriter.h"
#include "qr/FilterHeader.h"
#include "qr/PdfExport.h"
#include "qr/ReportRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <malloc.h>
#include <unistd.h>

using qr::ReportRun;
using qrtest::lineWith;

Q_DECLARE_METATYPE(ReportRun::Outcome)

namespace {

// Watches the rows go by on the run's thread and can act on a chosen one.
class ProbeSink : public qr::RowSink {
public:
    explicit ProbeSink(std::function<void(qint64)> onRow) : onRow_(std::move(onRow)) {}
    void begin(const QStringList&) override {}
    // Counts before calling, so the first row is number 1. The callback runs inside the run's own
    // work: it can cancel at an exact row, and a slow one would hold the run back.
    void row(const QVariantList&) override { onRow_(++rows_); }
    void end() override {}

private:
    std::function<void(qint64)> onRow_;
    qint64 rows_ = 0;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapIsMeasurable = false; // the sanitizer's allocator keeps its own books
#else
constexpr bool kHeapIsMeasurable = true;
#endif

// Bytes of heap in use: what a renderer that kept rows or pages would grow.
qint64 heapInUse()
{
    // Large blocks are mapped outside the heap arenas and counted apart, in hblkhd. Without that
    // term a big buffer would go unnoticed.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

// The processor time (clock ticks) that this process's threads of that name have spent so far,
// as the kernel counts it: a run's thread ("ksv-report-run") spends it only while its statement
// works.
qint64 processorTicksOf(const QByteArray& name)
{
    qint64 ticks = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    // Linux keeps one directory per thread here. A thread may end between this listing and the
    // reading of its files; it is then passed over.
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The comm file ends with a line break, so the name is compared by its beginning. The
        // kernel keeps at most 15 characters of a thread's name, and "ksv-report-run" has 14.
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith(name) ||
            !stat.open(QIODevice::ReadOnly))
            continue;
        // After the name in parentheses: state, then ten fields, then user and system time.
        const QByteArray line = stat.readAll();
        // The search is for the last parenthesis because a thread's name may itself hold spaces or
        // parentheses. Skipping ") " puts the state at index 0 and the ten fields at 1 to 10, so
        // user time is at 11 and system time at 12.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // A line that is cut short or empty adds nothing, instead of being read past its end.
        if (fields.size() > 12)
            ticks += fields[11].toLongLong() + fields[12].toLongLong();
    }
    return ticks;
}

// Splits the file into its lines for comparison. A file that cannot be opened comes back as one
// line saying so, which then shows up in the failed comparison.
QStringList csvLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot open ") + path};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // The line break after the last record leaves an empty piece, which would count as one line
    // too many.
    lines.removeAll(QString());
    return lines;
}

} // namespace

class TestReportRun : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Replaces the database, so no rows of an earlier test are left to count.
        database_.emplace();
        QVERIFY2(database_->isValid(), qPrintable(database_->errorString()));
        QVERIFY(output_.isValid());
    }

    void cleanup()
    {
        // Qt calls this after each test, failed ones included. Emptying the folder keeps a file of
        // one test out of the listing another test compares.
        database_.reset();
        for (const QString& name : QDir(output_.path()).entryList(QDir::Files))
            QFile::remove(output_.filePath(name));
    }

    // Each entry runs the test below once over the small set. Rows 5 and 6 of that set lie outside
    // January and are expected in no case, not even with no restriction.
    void parametersFilterTheRows_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("noValueRange");
        QTest::addColumn<QString>("lowest");
        QTest::addColumn<QString>("highest");
        QTest::addColumn<QString>("companies");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("no restriction")
            << "T"
            << "T"
            << "0"
            << "0"
            << "_01__02_" << QStringList{"Aluguel", "Energia elétrica", "Água"};
        QTest::newRow("settled only") << "B"
                                      << "T"
                                      << "0"
                                      << "0"
                                      << "_01__02_" << QStringList{"Energia elétrica"};
        // Both ends belong to the range: 100,00 and 1.234,56 are themselves amounts in the set and
        // must be shown, while 0,44 falls below. The limits are texts in the Brazilian format,
        // with a dot for thousands and a comma for decimals.
        QTest::newRow("range from the edits' texts")
            << "T"
            << ""
            << "100,00"
            << "1.234,56"
            << "_01__02_" << QStringList{"Aluguel", "Energia elétrica"};
        QTest::newRow("range from zero") << "T"
                                         << ""
                                         << "0"
                                         << "150,00"
                                         << "_01__02_" << QStringList{"Energia elétrica", "Água"};
        QTest::newRow("other company") << "T"
                                       << "T"
                                       << "0"
                                       << "0"
                                       << "_03_" << QStringList{"Telefone"};
        // Each code stands between underscores, so "_01_" is not found in "_1__2_" and no row may
        // match. A comparison of bare digits would take 1 for part of 01.
        QTest::newRow("code inside another code") << "T"
                                                  << "T"
                                                  << "0"
                                                  << "0"
                                                  << "_1__2_" << QStringList{};
    }

    void parametersFilterTheRows()
    {
        QFETCH(QString, status);
        QFETCH(QString, noValueRange);
        QFETCH(QString, lowest);
        QFETCH(QString, highest);
        QFETCH(QString, companies);
        QFETCH(QStringList, shown);
        insertSmallSet();

        db::TParams params = qrtest::januaryParams();
        params.ParamByName("STATUS").SetAsString(rtl::AnsiString::fromUnicode(status));
        params.ParamByName("TVALOR").SetAsString(rtl::AnsiString::fromUnicode(noValueRange));
        params.ParamByName("VALORINI").SetAsString(rtl::AnsiString::fromUnicode(lowest));
        params.ParamByName("VALORFIM").SetAsString(rtl::AnsiString::fromUnicode(highest));
        params.ParamByName("CDEMPRESA").SetAsString(rtl::AnsiString::fromUnicode(companies));

        const QString csv = output_.filePath("despesas.csv");
        ReportRun run(qrtest::expensesByCompany(), "sqlite", connection(), params);
        run.addSink(std::make_unique<qr::CsvWriter>(qrtest::expensesByCompany(), csv));
        runToEnd(run);
        QCOMPARE(run.outcome(), ReportRun::Outcome::Succeeded);

        const QStringList lines = csvLines(csv);
        // One line more than the rows, for the column titles. With the count fixed, finding each
        // expected description below also shows that no other row came through.
        QCOMPARE(lines.size(), shown.size() + 1);
        for (const QString& description : shown)
            QVERIFY2(!lineWith(lines.join('\n'), {description}).isEmpty(), qPrintable(description));
        QCOMPARE(run.rowCount(), qint64(shown.size()));
    }

    void oneRunFeedsPdfAndCsv()
    {
        insertSmallSet();
        const QString pdf = output_.filePath("despesas.pdf");
        const QString csv = output_.filePath("despesas.csv");
        const qr::ReportDefinition report = qrtest::expensesByCompany();
        const db::TParams params = qrtest::januaryParams();

        ReportRun run(report, "sqlite", connection(), params);
        // Both sinks hang on the same run, so the query is made once and the two files are built
        // from the same rows.
        run.addSink(std::make_unique<qr::PdfExport>(
            report, qr::FilterHeader::entries(report, params), pdf));
        run.addSink(std::make_unique<qr::CsvWriter>(report, csv));
        QSignalSpy finished(&run, &ReportRun::finished);
        run.start();
        QVERIFY(finished.wait(30000));
        QCOMPARE(run.outcome(), ReportRun::Outcome::Succeeded);

        const QStringList pages = qrtest::pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY(!lineWith(pages[0], {"Vencimento de: 01/01/2024", "Empresas: 01, 02"}).isEmpty());
        QVERIFY(!lineWith(pages[0], {"05/01/2024", "Aluguel", "1.234,56"}).isEmpty());
        QVERIFY(!lineWith(pages[0], {"Subtotal Empresa: 01", "1.334,56"}).isEmpty());
        QVERIFY(!lineWith(pages[0], {"Total geral", "1.335,00"}).isEmpty());
        // Amounts in the CSV have no thousands separator, unlike 1.234,56 in the PDF. The
        // description with a semicolon is quoted, as it would otherwise split into two fields.
        QCOMPARE(csvLines(csv), QStringList({"\xEF\xBB\xBF"
                                             "Empresa;Vencimento;Histórico;Valor líquido",
                                             "01;05/01/2024;Aluguel;1234,56",
                                             "01;10/01/2024;Energia elétrica;100,00",
                                             "02;07/01/2024;\"Água; esgoto\";0,44"}));
    }

    void cancelledRunLeavesNoFile()
    {
        QVERIFY2(database_->insertMany(200000), qPrintable(database_->errorString()));
        const QString pdf = output_.filePath("despesas.pdf");
        const QString csv = output_.filePath("despesas.csv");
        const qr::ReportDefinition report = qrtest::expensesByCompany();

        ReportRun run(report, "sqlite", connection(), qrtest::januaryParams());
        run.addSink(std::make_unique<qr::PdfExport>(report, QStringList(), pdf));
        run.addSink(std::make_unique<qr::CsvWriter>(report, csv));
        // Cancels from the run's own thread while row 5000 is being handled. The count must then
        // stay at exactly 5000, so the run has to notice before it takes another row.
        run.addSink(std::make_unique<ProbeSink>([&run](qint64 rows) {
            if (rows == 5000)
                run.cancel();
        }));
        runToEnd(run);

        QCOMPARE(run.outcome(), ReportRun::Outcome::Cancelled);
        QCOMPARE(run.rowCount(), qint64(5000));
        // Hidden files are listed too, so a temporary file left behind by either sink would also
        // fail the test.
        QCOMPARE(QDir(output_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A statement that works a long time before its first row (here a billion rows looked at and
    // none kept) stops when the run is cancelled, without waiting for that row.
    void cancelStopsAStatementBeforeItsFirstRow()
    {
        qr::ReportDefinition report = qrtest::expensesByCompany();
        // Takes the place of the report's SQLite query. It gives the four columns the report
        // needs, but i starts at 1 and the filter wants i < 0, so no row ever comes.
        report.queries.insert(
            QStringLiteral("sqlite"),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n\n"
                           "                        WHERE i < 1000000000)\n"
                           "SELECT i AS VLLIQUIDO, '01' AS CDEMPRESA, '2024-01-05' AS DTVENC,\n"
                           "       'x' AS HISTORICO FROM n WHERE i < 0"));
        const QString csv = output_.filePath("despesas.csv");
        // The parameters are empty because this statement has none to bind.
        ReportRun run(report, "sqlite", connection(), db::TParams());
        run.addSink(std::make_unique<qr::CsvWriter>(report, csv));
        QSignalSpy finished(&run, &ReportRun::finished);
        QElapsedTimer clock;
        run.start();
        // The statement is at work, with no row yet: its thread has spent 50 ms of processor.
        const qint64 workingTicks = sysconf(_SC_CLK_TCK) / 20;
        // With the usual 100 ticks a second, 100 / 20 = 5 ticks are 50 ms. Processor time is the
        // sign to wait for, since a statement without rows gives no other, and a fixed delay could
        // end before the work had begun.
        QVERIFY(QTest::qWaitFor([&] { return processorTicksOf("ksv-report-run") >= workingTicks; },
                                30000));
        // Still running with no row delivered, so the cancel below really meets the statement in
        // the middle of its work.
        QCOMPARE(run.outcome(), ReportRun::Outcome::Running);
        QCOMPARE(run.rowCount(), qint64(0));
        // Started just before the cancel, so the five seconds allowed cover the stopping alone and
        // not the wait above.
        clock.start();
        run.cancel();

        QVERIFY(finished.wait(10000));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(run.outcome(), ReportRun::Outcome::Cancelled);
        // Cancelling is not a failure, so it leaves no message to show.
        QCOMPARE(run.errorMessage(), QString());
        QCOMPARE(run.rowCount(), qint64(0));
        QCOMPARE(QDir(output_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void failedRunLeavesTheOldFileAndSaysWhy()
    {
        const QString csv = output_.filePath("despesas.csv");
        // A file from an earlier export at the same path. A failed run must leave its content as
        // it was, so the output may not be opened for overwriting before the run has succeeded.
        QFile old(csv);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("anterior");
        old.close();
        qr::ReportDefinition report = qrtest::expensesByCompany();
        // Names a table the database does not have; the message must pass that name on.
        report.queries["sqlite"].replace("FROM DESPESA", "FROM DESPESAS");

        ReportRun run(report, "sqlite", connection(), qrtest::januaryParams());
        run.addSink(std::make_unique<qr::CsvWriter>(report, csv));
        runToEnd(run);

        QCOMPARE(run.outcome(), ReportRun::Outcome::Failed);
        QVERIFY2(run.errorMessage().contains("DESPESAS"), qPrintable(run.errorMessage()));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("anterior"));
        // The old file must be alone: no partial output beside it, hidden or not.
        QCOMPARE(QDir(output_.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"despesas.csv"});
    }

    void missingDatabaseFileIsNotCreated()
    {
        const QString missing = output_.filePath("nada.sqlite");
        // This connection is never opened; it only carries the driver and the path into the
        // settings.
        QSqlDatabase settings = QSqlDatabase::addDatabase("QSQLITE", "qrtest-missing");
        settings.setDatabaseName(missing);
        const qr::ConnectionSettings connection = qr::ConnectionSettings::of(settings);
        // Qt warns that a connection is still in use if a QSqlDatabase refers to it when it is
        // removed, so the handle is cleared first. The settings were taken before this and must
        // not depend on it.
        settings = QSqlDatabase();
        QSqlDatabase::removeDatabase("qrtest-missing");

        ReportRun run(qrtest::expensesByCompany(), "sqlite", connection, qrtest::januaryParams());
        runToEnd(run);
        QCOMPARE(run.outcome(), ReportRun::Outcome::Failed);
        QVERIFY2(run.errorMessage().startsWith("Não foi possível conectar"),
                 qPrintable(run.errorMessage()));
        // SQLite by default creates a missing file when it opens one. That would turn a wrong path
        // into an empty database and hide the real error.
        QVERIFY(!QFile::exists(missing));
    }

    void largeQueryStreamsInFlatMemoryWhileTheWindowRuns()
    {
        constexpr int kRows = 200000;
        QVERIFY2(database_->insertMany(kRows), qPrintable(database_->errorString()));
        const qr::ReportDefinition report = qrtest::expensesByCompany();
        const QString pdf = output_.filePath("despesas.pdf");

        // The heap once the run is well under way, and at its last row: a renderer that kept
        // rows (or pages) would grow by tens of megabytes in between.
        qint64 early = 0;
        // Both figures are written on the run's thread and read here only after the run has
        // finished, so they need no lock.
        qint64 late = 0;
        db::TParams params = qrtest::januaryParams();
        // The company list is widened to all five codes so that the filter keeps all 200000 rows,
        // as the row count below requires.
        params.ParamByName("CDEMPRESA").SetAsString(rtl::AnsiString("_01__02__03__04__05_"));
        ReportRun run(report, "sqlite", connection(), params);
        run.addSink(std::make_unique<qr::PdfExport>(report, QStringList(), pdf));
        run.addSink(std::make_unique<ProbeSink>([&](qint64 rows) {
            if (rows == 20000)
                early = heapInUse();
            if (rows == kRows)
                late = heapInUse();
        }));
        QList<qint64> heard;
        // With the test object as context the lambda runs on the test's thread, while the event
        // loop turns inside runToEnd(). The list is thus touched by one thread only.
        connect(&run, &ReportRun::progress, this, [&heard](qint64 rows) { heard << rows; });
        runToEnd(run);

        QCOMPARE(run.outcome(), ReportRun::Outcome::Succeeded);
        QCOMPARE(run.rowCount(), qint64(kRows));
        // The window's thread heard the run come along, in order, while it went on.
        QVERIFY(heard.size() > 10);
        QVERIFY(std::is_sorted(heard.begin(), heard.end()));
        // The last report must be the full count, even if the run tells its progress only now and
        // then.
        QCOMPARE(heard.constLast(), qint64(kRows));

        const int pageCount = qrtest::pdfPageCount(pdf);
        QVERIFY2(pageCount > 3000, qPrintable(QString::number(pageCount)));
        // Reads the last page alone, as extracting the text of thousands would be slow. That page
        // holds the highest number, grouped as in 3.001, and the grand total.
        const QString last = qrtest::pdfPages(pdf, pageCount, pageCount).value(0);
        QVERIFY(
            !lineWith(last,
                      {QStringLiteral("Página %1")
                           .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(pageCount))})
                 .isEmpty());
        QVERIFY(!lineWith(last, {"Total geral", "999.203,00"}).isEmpty());

        // Skipped only here, so the checks above still count under the sanitizer.
        if (!kHeapIsMeasurable)
            QSKIP("no measure of the heap under the address sanitizer");
        // A zero would mean that a sample was never taken, and the difference below would prove
        // nothing. The limit of 16 MB over the 180000 rows between the samples is about 93 bytes a
        // row, too little to keep them.
        QVERIFY(early > 0 && late > 0);
        QVERIFY2(late - early < 16 * 1024 * 1024,
                 qPrintable(QStringLiteral("the heap grew %1 bytes").arg(late - early)));
    }

private:
    // Gives the run what it needs to connect by itself: Qt allows a database connection to be used
    // only on the thread that made it.
    qr::ConnectionSettings connection() const
    {
        return qr::ConnectionSettings::of(database_->database());
    }

    // Six rows chosen so that each filter has something to leave out: one settled entry (status
    // B), one of company 03, and one on the day after and one on the day before January. Changing
    // an amount or a date here changes the results expected above.
    void insertSmallSet()
    {
        QVERIFY(database_->insert(1, "01", "2024-01-05", "Aluguel", 1234.56, "A"));
        QVERIFY(database_->insert(2, "01", "2024-01-10", "Energia elétrica", 100.0, "B"));
        QVERIFY(database_->insert(3, "02", "2024-01-07", "Água; esgoto", 0.44, "A"));
        QVERIFY(database_->insert(4, "03", "2024-01-20", "Telefone", 80.0, "A"));
        QVERIFY(database_->insert(5, "01", "2024-02-01", "Fevereiro", 50.0, "A"));
        QVERIFY(database_->insert(6, "02", "2023-12-31", "Dezembro", 10.0, "A"));
    }

    // The spy is connected before start(), so a quick run cannot finish unheard. Waiting turns the
    // event loop, which lets signals from the run's thread arrive. A timeout leaves only this
    // helper, so the callers check the outcome as well.
    static void runToEnd(ReportRun& run)
    {
        QSignalSpy finished(&run, &ReportRun::finished);
        run.start();
        QVERIFY(finished.wait(300000));
    }

    // Optional, so that init() can build it anew and cleanup() can close it before the files are
    // removed.
    std::optional<qrtest::ExpenseDatabase> database_;
    QTemporaryDir output_;
};

QTEST_MAIN(TestReportRun)
#include "tst_reportrun.moc"
