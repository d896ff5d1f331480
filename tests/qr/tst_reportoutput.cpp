#include "ExpenseDatabase.h"
#include "PdfText.h"
#include "ReportFixtures.h"

#include "qr/PdfExport.h"
#include "qr/ReportError.h"
#include "qr/ReportOutput.h"
#include "qr/ReportRenderer.h"
#include "qr/RunProgress.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using qrtest::lineWith;

namespace {

// A sink that makes pages as a PDF does, at the pace the test sets: once the rows have come it
// says it made `pages`, and its painting stops at page `at` until the test lets it go on.
class PacedPages : public qr::RowSink {
public:
    PacedPages(int pages, int at, QSemaphore& reached, QSemaphore& goOn)
        : pages_(pages), at_(at), reached_(reached), goOn_(goOn)
    {
    }

    void begin(const QStringList&) override {}
    void row(const QVariantList&) override {}
    void end() override
    {
        qr::PageProgress& progress = *pageProgress();
        progress.made = pages_;
        hold();
        progress.toPaint = pages_;
        progress.painted = at_ - 1;
        hold();
        progress.painted = pages_;
    }

private:
    // Gives the test its moment; a test that never answers does not hold the run for ever.
    void hold()
    {
        reached_.release();
        goOn_.tryAcquire(1, 20000);
    }

    const int pages_;
    const int at_;
    QSemaphore& reached_;
    QSemaphore& goOn_;
};

QProgressDialog* progressDialog()
{
    return qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
}

} // namespace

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

    // While the rows come the dialog tells the pages made; once they are painted, the page under
    // way of all of them and the bar's share; and a count of one takes the singular.
    void progressTellsThePagesMadeThenThoseOfAllPainted()
    {
        QVERIFY2(database_->insertMany(1), qPrintable(database_->errorString()));
        const qr::ReportRequest one = request();
        qr::ReportRun run(one.report, one.dialect, one.connection, one.params);
        QSemaphore reached;
        QSemaphore goOn;
        run.addSink(std::make_unique<PacedPages>(4, 2, reached, goOn));
        QString made;
        QString painting;
        int share = -1;
        int whole = -1;
        QTimer::singleShot(0, this, [&] {
            const auto labelOnce = [&](const QString& text) {
                QProgressDialog* dialog = progressDialog();
                return QTest::qWaitFor([&] {
                    dialog = progressDialog();
                    return reached.available() > 0 && dialog && dialog->labelText().contains(text);
                })
                           ? dialog
                           : nullptr;
            };
            if (QProgressDialog* dialog = labelOnce(QStringLiteral("4 páginas feitas"))) {
                reached.acquire();
                made = dialog->labelText();
            }
            goOn.release();
            if (QProgressDialog* dialog = labelOnce(QStringLiteral("Página 2 de 4"))) {
                reached.acquire();
                painting = dialog->labelText();
                const auto* bar = dialog->findChild<QProgressBar*>();
                share = bar->value();
                whole = bar->maximum();
            }
            goOn.release();
        });
        QCOMPARE(qr::RunProgress::run(run, QStringLiteral("Teste"), nullptr),
                 qr::ReportRun::Outcome::Succeeded);
        QVERIFY2(made.contains(QStringLiteral("1 registro lido\n4 páginas feitas\n")),
                 qPrintable(made));
        QVERIFY2(painting.contains(QStringLiteral("1 registro lido\nPágina 2 de 4\n")),
                 qPrintable(painting));
        QCOMPARE(share, 1);
        QCOMPARE(whole, 4);
    }

    // A PDF made by a run tells its pages as it makes and paints them: all of them at the end.
    void aPdfTellsItsPagesToTheRun()
    {
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        const qr::ReportRequest rows = request();
        const QString path = folder_.filePath(QStringLiteral("contadas.pdf"));
        qr::ReportRun run(rows.report, rows.dialect, rows.connection, rows.params);
        run.addSink(std::make_unique<qr::PdfExport>(rows.report, QStringList(), path));
        QCOMPARE(qr::RunProgress::run(run, QStringLiteral("Teste"), nullptr),
                 qr::ReportRun::Outcome::Succeeded);
        const int pages = qrtest::pdfPageCount(path);
        QVERIFY(pages >= 3);
        QCOMPARE(run.pages().made.load(), pages);
        QCOMPARE(run.pages().toPaint.load(), pages);
        QCOMPARE(run.pages().painted.load(), pages);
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
