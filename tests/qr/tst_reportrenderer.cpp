/*
 * Feeds rows made in memory to the PDF exporter and reads the text of the finished file back, so
 * layout, grouping and totals are checked as a reader would see them. Tests that expect a good
 * file go through render(), which drives begin, row and end in that order and returns the text of
 * the pages. The two tests of refused input drive the exporter themselves and check that no file
 * is left, and the page number test uses the composer alone. One temporary folder serves the whole
 * class, so file names must not clash between tests.
 */
#include "PdfText.h"
#include "ReportFixtures.h"

#include "qr/FilterHeader.h"
#include "qr/PageComposer.h"
#include "qr/PdfExport.h"
#include "qr/ReportError.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using qrtest::expenseRow;
using qrtest::lineWith;

namespace {

// A fixed moment, so that the "Emitido em" text in the header can be compared word for word.
const QDateTime kPrintedAt(QDate(2024, 1, 15), QTime(10, 30));

QStringList sampleFilter()
{
    return qr::FilterHeader::entries(qrtest::expensesByCompany(), qrtest::januaryParams());
}

} // namespace

class TestReportRenderer : public QObject {
    Q_OBJECT

private slots:
    // Qt runs this before each test function and skips the function when it fails, so no test
    // writes into a folder that could not be made.
    void init() { QVERIFY(folder_.isValid()); }

    void smallReportReadsBack()
    {
        // The sums checked below come from these rows: 1234.56 + 100 = 1.334,56 for company 01,
        // and 0.44 more makes 1.335,00 in all. The last amount is given as text with a decimal
        // point and must still print as 0,44.
        const QStringList pages = render(qrtest::expensesByCompany(),
                                         {expenseRow("01", {2024, 1, 5}, "Aluguel", 1234.56),
                                          expenseRow("01", {2024, 1, 10}, "Energia elétrica", 100),
                                          expenseRow("02", {2024, 1, 7}, "Água; esgoto", "0.44")});
        QCOMPARE(pages.size(), 1);
        const QString& page = pages[0];

        // A report of one page counts it, as a longer one counts its pages.
        QVERIFY(!lineWith(page, {"Despesas por empresa", "Página 1 de 1"}).isEmpty());
        QVERIFY(page.contains("Emitido em 15/01/2024 10:30"));
        QVERIFY(!lineWith(page, {"Vencimento de: 01/01/2024", "até: 31/01/2024", "Empresas: 01, 02",
                                 "Status: Todos"})
                     .isEmpty());
        QVERIFY(!lineWith(page, {"Empresa", "Vencimento", "Histórico", "Valor líquido"}).isEmpty());
        QVERIFY(!lineWith(page, {"01", "05/01/2024", "Aluguel", "1.234,56"}).isEmpty());
        QVERIFY(!lineWith(page, {"10/01/2024", "Energia elétrica", "100,00"}).isEmpty());
        QVERIFY(!lineWith(page, {"07/01/2024", "Água; esgoto", "0,44"}).isEmpty());
        QVERIFY(!lineWith(page, {"Subtotal Empresa: 01", "1.334,56"}).isEmpty());
        QVERIFY(!lineWith(page, {"Subtotal Empresa: 02", "0,44"}).isEmpty());
        QVERIFY(!lineWith(page, {"Total geral", "1.335,00"}).isEmpty());
        // Bands in reading order: a group's header, its rows, its footer, then the next group.
        QVERIFY(page.indexOf("Empresa: 01") < page.indexOf("Aluguel"));
        // indexOf finds the first match and gives -1 for a text that is absent, which would pass
        // as "before". The subtotal checks above rule that out for the left-hand sides here.
        QVERIFY(page.indexOf("Subtotal Empresa: 01") < page.indexOf("Empresa: 02"));
        QVERIFY(page.indexOf("Subtotal Empresa: 02") < page.indexOf("Total geral"));
    }

    void manyRowsBreakIntoPagesWithoutLosingOne()
    {
        constexpr int kRows = 400;
        QList<QVariantList> rows;
        for (int i = 1; i <= kRows; ++i) {
            const QString company = i <= 150 ? "01" : "02";
            // The day runs from 1 to 28 (i = 27 gives 28, i = 28 gives 1), so the date is valid
            // for any i. The number is padded to four digits, 7 as "0007", because the pattern
            // below looks for exactly four.
            rows << expenseRow(company, {2024, 1, 1 + i % 28},
                               QStringLiteral("Lançamento %1").arg(i, 4, 10, QLatin1Char('0')), 1);
        }
        int pageCount = 0;
        const QStringList pages = render(qrtest::expensesByCompany(), rows, &pageCount);
        QVERIFY2(pages.size() >= 4, qPrintable(QString::number(pages.size())));
        QCOMPARE(pages.size(), pageCount);

        const QRegularExpression entry(QStringLiteral("Lançamento (\\d{4})"));
        // Filled in reading order, page after page, so comparing it with 1 to 400 catches a row
        // that is lost, repeated or out of place.
        QList<int> seen;
        for (int n = 0; n < pages.size(); ++n) {
            const QString& page = pages[n];
            // The first page must already show the final count, so the number of pages has to be
            // known before any header is painted.
            QVERIFY2(
                !lineWith(page, {"Despesas por empresa",
                                 QStringLiteral("Página %1 de %2").arg(n + 1).arg(pages.size())})
                     .isEmpty(),
                qPrintable(QStringLiteral("page %1 has no header").arg(n + 1)));
            QVERIFY(!lineWith(page, {"Histórico", "Valor líquido"}).isEmpty());
            for (auto match = entry.globalMatch(page); match.hasNext();)
                seen << match.next().captured(1).toInt();
        }
        QList<int> expected;
        for (int i = 1; i <= kRows; ++i)
            expected << i;
        QCOMPARE(seen, expected);

        // The second page opens inside company 01 and says so.
        QVERIFY(pages[1].contains("Empresa: 01 (continuação)"));
        QVERIFY(!lineWith(pages.constLast(), {"Total geral", "400,00"}).isEmpty());
        // The subtotals may fall on any page, so they are looked for in the joined text. Each row
        // is worth 1, which makes the sums the row counts: 150 and 250.
        const QString all = pages.join('\n');
        QVERIFY(!lineWith(all, {"Subtotal Empresa: 01", "150,00"}).isEmpty());
        QVERIFY(!lineWith(all, {"Subtotal Empresa: 02", "250,00"}).isEmpty());
    }

    // Page numbers past a thousand are grouped as the preview writes its count ("de 25.001").
    void pageNumbersAreGroupedInTheHeader()
    {
        const QString path = folder_.filePath(QStringLiteral("numbered.pdf"));
        {
            // The inner block matters: its locals are destroyed in reverse order, the painter
            // before the writer, and the PDF is complete only after that. Reading it inside the
            // block would find an unfinished file.
            QPdfWriter writer(path);
            writer.setResolution(300);
            QPainter painter(&writer);
            struct OnWriter : qr::PageComposer::Target {
                QPainter* painter;
                QPainter* startPage(int) override { return painter; }
            } target;
            // The pointer has no initial value, so it must be set before the composer asks the
            // target for a page.
            target.painter = &painter;
            const qr::ReportDefinition report = qrtest::expensesByCompany();
            const QStringList filter = sampleFilter();
            qr::PageComposer composer(report, filter, QStringLiteral("15/01/2024 10:30"), target);
            composer.setPageTotal(25001);
            // Page 1234 is started without the ones before it. The target hands back the same
            // painter whatever the number, so the file still has a single page.
            composer.startHeaderPage(1234);
        }
        const QStringList pages = qrtest::pdfPages(path);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(!lineWith(pages[0], {"Página 1.234 de 25.001"}).isEmpty(), qPrintable(pages[0]));
    }

    void nestedGroupsCloseInnermostFirst()
    {
        qr::ReportDefinition report = qrtest::expensesByCompany();
        // Appended after the company, the date becomes the inner group. The rows then give 10 + 5
        // = 15 for the 5th, 1 for the 6th and 16 for company 01, while the 6th under company 02
        // starts again at 2.
        report.groups << qr::ReportGroup{
            "DTVENC", "Vencimento", qr::FieldFormat::Date, {"VLLIQUIDO"}};
        const QStringList pages = render(report, {expenseRow("01", {2024, 1, 5}, "A", 10),
                                                  expenseRow("01", {2024, 1, 5}, "B", 5),
                                                  expenseRow("01", {2024, 1, 6}, "C", 1),
                                                  expenseRow("02", {2024, 1, 6}, "D", 2)});
        const QString page = pages.value(0);
        QVERIFY(!lineWith(page, {"Subtotal Vencimento: 05/01/2024", "15,00"}).isEmpty());
        QVERIFY(!lineWith(page, {"Subtotal Vencimento: 06/01/2024", "1,00"}).isEmpty());
        QVERIFY(!lineWith(page, {"Subtotal Empresa: 01", "16,00"}).isEmpty());
        // The same day under the next company opens a new inner group.
        QVERIFY(!lineWith(page, {"Subtotal Vencimento: 06/01/2024", "2,00"}).isEmpty());
        // Both companies have a subtotal for the 6th; indexOf finds the first one, which belongs
        // to company 01 and must come before that company's own subtotal.
        QVERIFY(page.indexOf("Subtotal Vencimento: 06/01/2024") <
                page.indexOf("Subtotal Empresa: 01"));
        QVERIFY(page.indexOf("Subtotal Empresa: 01") < page.indexOf("Empresa: 02"));
    }

    void emptyResultSaysSoAndTotalsZero()
    {
        // With no rows the exporter gets only begin and end, and must still make a page.
        const QStringList pages = render(qrtest::expensesByCompany(), {});
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains("Nenhum registro encontrado."));
        QVERIFY(!lineWith(pages[0], {"Total geral", "0,00"}).isEmpty());
        // No group was opened, so none may be closed with a footer.
        QVERIFY(!pages[0].contains("Subtotal"));
    }

    // Groups keyed by their code: two companies whose group text is null stay two groups, each
    // shown by its code, each with its own subtotal.
    void groupsWithANullNameStayApart()
    {
        qr::ReportDefinition report = qrtest::expensesByCompany();
        // The text comes from HISTORICO, left empty in the rows below, and the key from CDEMPRESA.
        // Told apart by their text alone, the three rows would fall into one group of 17 instead
        // of 15 and 2.
        report.groups = {
            {"HISTORICO", "Centro", qr::FieldFormat::Text, {"VLLIQUIDO"}, "CDEMPRESA"}};
        const QStringList pages = render(report, {expenseRow("0100", {2024, 1, 5}, {}, 10),
                                                  expenseRow("0100", {2024, 1, 6}, {}, 5),
                                                  expenseRow("0200", {2024, 1, 6}, {}, 2)});
        const QString page = pages.value(0);
        QVERIFY(!lineWith(page, {"Subtotal Centro: 0100 - (sem nome)", "15,00"}).isEmpty());
        QVERIFY(!lineWith(page, {"Subtotal Centro: 0200 - (sem nome)", "2,00"}).isEmpty());
        QVERIFY(!lineWith(page, {"Total geral", "17,00"}).isEmpty());
    }

    // 236 amounts whose sum in cents passes 64 bits: the exact figure, whole, never cut.
    void largeTotalsAreExactAndWhole()
    {
        // 236 times 999.999.999.999.999 is 236 * 10^15 - 236, the total expected below. In cents
        // that is about 2.36 * 10^19, above the 1.84 * 10^19 an unsigned 64-bit integer can hold.
        // A double could not hold the total exactly either.
        QList<QVariantList> rows;
        for (int i = 0; i < 236; ++i)
            rows << expenseRow("01", {2024, 1, 5}, "Grande", 999999999999999.0);
        const QStringList pages = render(qrtest::expensesByCompany(), rows);
        const QString all = pages.join('\n');
        QVERIFY(!lineWith(all, {"Grande", "999.999.999.999.999,00"}).isEmpty());
        QVERIFY2(!lineWith(all, {"Total geral", "235.999.999.999.999.764,00"}).isEmpty(),
                 qPrintable(pages.constLast()));
        // U+2026 is the ellipsis that ends a text shortened to fit its column.
        QVERIFY(!all.contains(QChar(0x2026)));
    }

    // A value too large to be held ends the run with the reason, and leaves no file.
    void anAmountThatCannotBeHeldEndsTheRun()
    {
        const QString path = folder_.filePath("grande.pdf");
        try {
            // Built inside the try block, so the exporter is already destroyed when the file is
            // looked for. The error may come from row() or from end(); the test accepts either.
            qr::PdfExport pdf(qrtest::expensesByCompany(), {}, path, kPrintedAt);
            pdf.begin(qrtest::expenseFields());
            pdf.row(expenseRow("01", {2024, 1, 5}, "Enorme", QString("1" + QString(40, '0'))));
            pdf.end();
            QFAIL("a total that cannot be held came out");
        } catch (const qr::ReportError& error) {
            QVERIFY2(error.message().contains("grande demais"), qPrintable(error.message()));
        }
        QVERIFY(!QFile::exists(path));
    }

    void fieldMissingFromTheQueryIsNamed()
    {
        const QString path = folder_.filePath("missing.pdf");
        qr::PdfExport pdf(qrtest::expensesByCompany(), {}, path, kPrintedAt);
        try {
            // HISTORICO is left out of the fields, so begin() must refuse before any row comes,
            // and name the column in quotes.
            pdf.begin({"CDEMPRESA", "DTVENC", "VLLIQUIDO"});
            QFAIL("a report with a column the query lacks began");
        } catch (const qr::ReportError& error) {
            QVERIFY2(error.message().contains("\"HISTORICO\""), qPrintable(error.message()));
        }
        QVERIFY(!QFile::exists(path));
    }

private:
    // Writes the rows to a new PDF and returns the text of its pages. A ReportError is not caught
    // here and goes on to the caller. If asked, it also gives the page count the exporter itself
    // reports, to compare with the count read from the file.
    QStringList render(const qr::ReportDefinition& report, const QList<QVariantList>& rows,
                       int* pageCount = nullptr)
    {
        const QString path = folder_.filePath(QStringLiteral("report%1.pdf").arg(++files_));
        {
            // The exporter lives only in this block, so it has finished with the file before the
            // pages are read.
            qr::PdfExport pdf(report, sampleFilter(), path, kPrintedAt);
            pdf.begin(qrtest::expenseFields());
            for (const QVariantList& row : rows)
                pdf.row(row);
            pdf.end();
            // Read after end(), when no more pages can come, and before the exporter goes out of
            // scope.
            if (pageCount)
                *pageCount = pdf.pageCount();
        }
        return qrtest::pdfPages(path);
    }

    QTemporaryDir folder_;
    // Qt runs the test functions on one object, so this goes on counting from test to test and
    // each render() gets its own name: report1.pdf, report2.pdf and so on.
    int files_ = 0;
};

QTEST_MAIN(TestReportRenderer)
#include "tst_reportrenderer.moc"
