/*
 * Sends one expense report to a print preview, a printer and export files, and checks that these
 * ways out agree. A test fills the database, request() bundles definition, SQL key, connection
 * settings and parameters, and ReportOutput does the run. Results are read back from PDF text or
 * compared by page count, so the rows must be inserted before a request is run.
 */
#include "ExpenseDatabase.h"
#include "PdfText.h"
#include "ReportFixtures.h"

#include "qr/ReportError.h"
#include "qr/ReportOutput.h"
#include "qr/ReportRenderer.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using qrtest::lineWith;

class TestReportOutput : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        database_.emplace();
        QVERIFY2(database_->isValid(), qPrintable(database_->errorString()));
    }

    void cleanup() { database_.reset(); }

    void previewShowsThePagesTheRendererPaints()
    {
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        QPrinter printer(QPrinter::HighResolution);
        qr::ReportRenderer::preparePage(printer, qr::PageOrientation::Portrait);
        // The widget works on the printer it is given, so the printer is declared first and
        // destroyed last, and its page is prepared before the preview exists.
        QPrintPreviewWidget preview(&printer);
        bool whole = false;
        connect(&preview, &QPrintPreviewWidget::paintRequested, this, [&](QPrinter* target) {
            whole = qr::ReportOutput::paint(request(), *target, &preview);
        });
        // Emits paintRequested before it returns, which is why the result can be checked straight
        // away.
        preview.updatePreview();

        QVERIFY(whole);
        // 300 rows of five companies: a few pages, as many as the same rows make in a PDF file
        // of the same paper at a quarter of the resolution.
        QVERIFY2(preview.pageCount() >= 3, qPrintable(QString::number(preview.pageCount())));
        QCOMPARE(preview.pageCount(), pdfPageCountOf(request()));
    }

    void printingOnAPrinterPrintsTheReport()
    {
        QVERIFY2(database_->insertMany(10), qPrintable(database_->errorString()));
        QPrinter printer(QPrinter::HighResolution);
        // PDF output stands in for paper, so that the printed text can be read back.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder_.filePath("impresso.pdf"));
        qr::ReportOutput::orient(printer, request().report);

        QVERIFY(qr::ReportOutput::paint(request(), printer, nullptr));

        const QStringList pages = qrtest::pdfPages(folder_.filePath("impresso.pdf"));
        QCOMPARE(pages.size(), 1);
        QVERIFY(!lineWith(pages[0], {"Despesas por empresa", "Página 1"}).isEmpty());
        QVERIFY(!lineWith(pages[0], {"Lançamento 10", "0,11"}).isEmpty());
        QVERIFY(!lineWith(pages[0], {"Total geral", "0,65"}).isEmpty());
    }

    void failureReachesTheCallerInPortuguese()
    {
        qr::ReportRequest broken = request();
        // Changes a copy. The error must come as an exception that names the missing table, and no
        // CSV may remain.
        broken.report.queries["sqlite"] = "SELECT * FROM NADA";
        try {
            qr::ReportOutput::exportCsv(broken, folder_.filePath("x.csv"), nullptr);
            QFAIL("a failed run reported success");
        } catch (const qr::ReportError& error) {
            QVERIFY2(error.message().contains("NADA"), qPrintable(error.message()));
        }
        QVERIFY(!QFile::exists(folder_.filePath("x.csv")));
    }

private:
    qr::ReportRequest request() const
    {
        db::TParams params = qrtest::januaryParams();
        // Lists the five companies that insertMany uses, each code between its own underscores, so
        // that no inserted row is filtered out.
        params.ParamByName("CDEMPRESA").SetAsString(rtl::AnsiString("_01__02__03__04__05_"));
        return {qrtest::expensesByCompany(), "sqlite",
                qr::ConnectionSettings::of(database_->database()), params};
    }

    int pdfPageCountOf(const qr::ReportRequest& sameRows)
    {
        const QString path = folder_.filePath("mesmo.pdf");
        // No preview has -1 pages, so an export that did not complete fails the comparison.
        if (!qr::ReportOutput::exportPdf(sameRows, path, nullptr))
            return -1;
        return qrtest::pdfPageCount(path);
    }

    std::optional<qrtest::ExpenseDatabase> database_;
    QTemporaryDir folder_;
};

QTEST_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
