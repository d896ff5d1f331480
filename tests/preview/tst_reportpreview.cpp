// The report preview in its real window: the pages it shows against the PDF's, its keys and zoom,
// several at once, the run cancelled with "Cancelar", the window closed during a run, a run that
// fails. On SQLite files of the test's own.
#include "DialogAnswerer.h"
#include "ExpenseDatabase.h"
#include "OpenPreviews.h"
#include "PdfText.h"
#include "PreviewRequests.h"
#include "ReportFixtures.h"
#include "XlsxReadBack.h"

#include "qr/ExportFileName.h"
#include "qr/ReportOutput.h"
#include "qr/ReportPreview.h"
#include "qr/ReportRenderer.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using qrtest::lineWith;

class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        database_.emplace();
        QVERIFY2(database_->isValid(), qPrintable(database_->errorString()));
    }

    void cleanup()
    {
        qrtest::deleteOpenPreviews();
        database_.reset();
    }

    // The same pages as the PDF export of the same rows: as many, and the same rows on a page.
    void pagesAreThePdfPages()
    {
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        qr::ReportPreview* preview = qr::ReportPreview::open(request(), nullptr);
        QCOMPARE(preview->windowTitle(), QStringLiteral("Visualizar: Despesas por empresa"));
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        QVERIFY(preview->document().isWhole());

        const QString exported = folder_.filePath("exportado.pdf");
        QVERIFY(qr::ReportOutput::exportPdf(request(), exported, nullptr));
        const QStringList pdf = qrtest::pdfPages(exported);
        QVERIFY(pdf.size() >= 3);
        QCOMPARE(preview->pageCount(), pdf.size());
        QVERIFY(preview->statusText().contains(QStringLiteral("Concluído: 300 registros")));

        // Page 2 of the preview, painted into a PDF of its own, holds the export's rows of page 2.
        QCOMPARE(entries(paintedPage(*preview, 2)), entries(pdf[1]));
        QVERIFY(!lineWith(pdf[1], {QStringLiteral("Página 2 de %1").arg(pdf.size())}).isEmpty());
    }

    void keysMovePagesAndZoom()
    {
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        qr::ReportPreview* preview = qr::ReportPreview::open(request(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        QWidget* view = preview->findChild<QScrollArea*>();
        view->setFocus();
        QCOMPARE(preview->currentPage(), 1);
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(preview->currentPage(), 2);
        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(preview->currentPage(), preview->pageCount());
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(preview->currentPage(), preview->pageCount());
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(preview->currentPage(), 1);

        // Opened fitted to the page's width; the zoom reads the pt-BR way.
        const QRegularExpression percent(QStringLiteral("^\\d+,\\d%$"));
        QVERIFY2(percent.match(preview->zoomText()).hasMatch(), qPrintable(preview->zoomText()));
        const qreal fitted = preview->zoom();
        QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(preview->zoom() > fitted);
        QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(preview->zoom() < fitted);
        QCOMPARE(preview->findChild<QLabel*>("lblZoom")->text(), preview->zoomText());
    }

    void severalAtOnce()
    {
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        qr::ReportPreview* first = qr::ReportPreview::open(request(), nullptr);
        qr::ReportPreview* second = qr::ReportPreview::open(request(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!first->isRunning() && !second->isRunning(), 10000);
        QCOMPARE(first->pageCount(), second->pageCount());
        QVERIFY(first->document().isWhole() && second->document().isWhole());
    }

    // A report with a chart: its chart page is the preview's last, counted in the page total, as
    // in the PDF.
    void theChartIsTheLastPage()
    {
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        qr::ReportPreview* preview = qr::ReportPreview::open(chartRequest(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        const QString exported = folder_.filePath("grafico.pdf");
        QVERIFY(qr::ReportOutput::exportPdf(chartRequest(), exported, nullptr));
        const QStringList pdf = qrtest::pdfPages(exported);
        QCOMPARE(preview->pageCount(), pdf.size());
        const int last = preview->pageCount();
        const QString chart = paintedPage(*preview, last);
        QVERIFY2(chart.contains(kChartTitle), qPrintable(chart));
        QVERIFY(!lineWith(chart, {QStringLiteral("Página %1 de %1").arg(last)}).isEmpty());
        QVERIFY(paintedPage(*preview, last - 1).contains("Total geral"));
        QVERIFY(pdf.constLast().contains(kChartTitle));
    }

    // "Cancelar" once rows are counted: the run stops at once, the pages made stay on screen,
    // the preview says the report is incomplete, and its pages can still be paged through; a
    // report with a chart has none, its sums not being whole.
    void cancelKeepsThePagesMade()
    {
        qr::ReportRequest charted = endless(chartRequest());
        qr::ReportPreview* preview = qr::ReportPreview::open(charted, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(
            preview->statusText().contains("registros lidos") && preview->pageCount() > 0, 10000);
        auto* cancel = preview->findChild<QPushButton*>("btnCancelar");
        QCOMPARE(cancel->text(), QStringLiteral("Cancelar"));
        QElapsedTimer sinceCancel;
        sinceCancel.start();
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 3000);
        qInfo("stopped %lld ms after \"Cancelar\", %d pages kept", sinceCancel.elapsed(),
              preview->pageCount());
        QVERIFY(!preview->document().isWhole());
        QVERIFY(preview->pageCount() >= 1);
        QVERIFY2(preview->statusText().contains("incompleto"), qPrintable(preview->statusText()));
        preview->showPage(preview->pageCount());
        QCOMPARE(preview->currentPage(), preview->pageCount());
        const QString last = paintedPage(*preview, preview->pageCount());
        QVERIFY2(last.contains(QStringLiteral("de …")), qPrintable(last.left(200)));
        QVERIFY(!last.contains("Total geral"));
        QVERIFY(!last.contains(kChartTitle));
    }

    // Closing the window during the run cancels it; the window goes at once and nothing crashes.
    void closingDuringTheRunCancelsIt()
    {
        QPointer<qr::ReportPreview> preview = qr::ReportPreview::open(endless(request()), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(preview->pageCount() > 0, 10000);
        QVERIFY(preview->isRunning());
        QElapsedTimer clock;
        clock.start();
        preview->close();
        QTRY_VERIFY(!preview);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    // Esc during the run stops it and keeps the window with the pages made; Esc once nothing
    // runs closes it.
    void escStopsTheRunThenCloses()
    {
        QVERIFY2(database_->insertMany(60000), qPrintable(database_->errorString()));
        QPointer<qr::ReportPreview> preview = qr::ReportPreview::open(request(), nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        QTRY_VERIFY_WITH_TIMEOUT(preview->pageCount() > 0, 10000);
        QVERIFY(preview->isRunning());
        QWidget* view = preview->findChild<QScrollArea*>();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 3000);
        QVERIFY(preview && preview->isVisible());
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!preview);

        // "Fechar" closes it at any time, the run under way cancelled.
        preview = qr::ReportPreview::open(request(), nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        auto* close = preview->findChild<QPushButton*>("btnFechar");
        QVERIFY(close && close->isVisible());
        QCOMPARE(close->text(), QStringLiteral("Fechar"));
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!preview);
    }

    // What a screen reader reads of the preview's controls: words, not the signs shown.
    void theControlsAreNamedForScreenReaders()
    {
        QVERIFY2(database_->insertMany(12), qPrintable(database_->errorString()));
        qr::ReportPreview* preview = qr::ReportPreview::open(request(), nullptr);
        const auto nameOf = [preview](const char* component) {
            const auto* widget = preview->findChild<QWidget*>(component);
            return widget ? widget->accessibleName() : QStringLiteral("(no %1)").arg(component);
        };
        QCOMPARE(nameOf("btnMenosZoom"), QStringLiteral("Diminuir o zoom"));
        QCOMPARE(nameOf("btnMaisZoom"), QStringLiteral("Aumentar o zoom"));
        QCOMPARE(nameOf("spnPagina"), QStringLiteral("Página"));
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
    }

    // A run that fails keeps its window and says why it stopped.
    void aFailedRunSaysWhy()
    {
        qr::ReportRequest broken = request();
        broken.report.queries["sqlite"] = "SELECT * FROM NADA";
        qr::ReportPreview* preview = qr::ReportPreview::open(broken, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        QVERIFY2(preview->statusText().contains("O relatório parou") &&
                     preview->statusText().contains("NADA"),
                 qPrintable(preview->statusText()));
        QCOMPARE(preview->pageCount(), 0);
        QVERIFY(!preview->findChild<QPushButton*>("btnPdf")->isEnabled());
    }

    // Exports from the preview write the rows it holds, without the database.
    void exportsUseTheRowsShown()
    {
        QVERIFY2(database_->insertMany(120), qPrintable(database_->errorString()));
        qr::ReportPreview* preview = qr::ReportPreview::open(request(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        // The database no longer holds them: the exports read the preview's own rows.
        QVERIFY(QSqlQuery(database_->database()).exec("DELETE FROM DESPESA"));
        const QString csv = folder_.filePath("visualizado.csv");
        const QString pdf = folder_.filePath("visualizado.pdf");
        const QString xlsx = folder_.filePath("visualizado.xlsx");
        QVERIFY(preview->exportCsv(csv));
        QVERIFY(preview->exportPdf(pdf));
        QVERIFY(preview->exportXlsx(xlsx));
        QString error;
        const QList<qrtest::XlsxSheet> sheets = qrtest::readXlsx(xlsx, &error);
        QVERIFY2(!sheets.isEmpty(), qPrintable(error));
        // the heading block, the 120 rows, a blank row, five subtotals and the grand total
        QCOMPARE(sheets.first().lastRow, 7 + 120 + 1 + 5 + 1);
        QCOMPARE(sheets.first().cells.value("A134").value, QStringLiteral("Total geral"));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("\r\n"), 121);
        QCOMPARE(qrtest::pdfPageCount(pdf), preview->pageCount());
    }

    // Each export button asks for its file and writes it.
    void theExportButtonsAskForTheFileAndWriteIt_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("PDF") << "btnPdf"
                             << "botao.pdf" << QByteArray("%PDF");
        QTest::newRow("CSV") << "btnCsv"
                             << "botao.csv" << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("XLSX") << "btnXlsx"
                              << "botao.xlsx" << QByteArray("PK\x03\x04");
    }

    void theExportButtonsAskForTheFileAndWriteIt()
    {
        QFETCH(QString, button);
        QFETCH(QString, file);
        QFETCH(QByteArray, start);
        QVERIFY2(database_->insertMany(12), qPrintable(database_->errorString()));
        qr::ReportPreview* preview = qr::ReportPreview::open(request(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        DialogAnswerer answerer;
        answerer.setFileName(folder_.filePath(file));
        QTest::mouseClick(preview->findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(answerer.kinds(), QStringList{"file"});
        // The same first offer as the screen's own export buttons make.
        const QString extension = QFileInfo(file).suffix();
        QCOMPARE(QFileInfo(answerer.seen().value(0).offeredFile).absoluteFilePath(),
                 QFileInfo(qr::DefaultExportPath(preview->document().report().title, extension))
                     .absoluteFilePath());
        QFile written(folder_.filePath(file));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.read(start.size()) == start);
        preview->window()->close();
    }

    // The preview's own buttons say where the file went or that the export was cancelled, as the
    // screen's do, and the next dialog starts in the folder of the last file.
    void theExportButtonsTellTheFrameHowTheExportEnded()
    {
        vcl::CreateApplication();
        const auto gone = qScopeGuard([] { vcl::DestroyApplication(); });
        QVERIFY2(database_->insertMany(12), qPrintable(database_->errorString()));
        qr::ReportPreview* preview = qr::ReportPreview::open(request(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        QSignalSpy started(vcl::Application(), &vcl::TApplication::RunStarted);
        QSignalSpy wrote(vcl::Application(), &vcl::TApplication::FileWritten);
        QSignalSpy cancelled(vcl::Application(), &vcl::TApplication::ExportCancelled);
        DialogAnswerer answerer;
        answerer.setFileName(folder_.filePath(QStringLiteral("avisado ŁÓDŹ.pdf")));
        QTest::mouseClick(preview->findChild<QPushButton*>("btnPdf"), Qt::LeftButton);
        QCOMPARE(wrote.count(), 1);
        QCOMPARE(wrote.first().first().toString(),
                 folder_.filePath(QStringLiteral("avisado ŁÓDŹ.pdf")));
        QCOMPARE(started.count(), 1);
        QCOMPARE(cancelled.count(), 0);

        answerer.setFileName({});
        QTest::mouseClick(preview->findChild<QPushButton*>("btnXlsx"), Qt::LeftButton);
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(wrote.count(), 1);
        QCOMPARE(answerer.kinds(), (QStringList{"file", "file"}));
        QCOMPARE(QFileInfo(answerer.seen().at(1).offeredFile).absolutePath(),
                 QFileInfo(folder_.path()).absoluteFilePath());
        preview->window()->close();
    }

    // The page under way is written as its count beside it, grouped ("Página 1.234").
    void thePageNumberIsGroupedAsItsCount()
    {
        QVERIFY2(database_->insertMany(12), qPrintable(database_->errorString()));
        qr::ReportPreview* preview = qr::ReportPreview::open(request(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        auto* page = preview->findChild<QSpinBox*>(QStringLiteral("spnPagina"));
        QVERIFY(page);
        const QSignalBlocker quiet(page);
        page->setMaximum(25001);
        page->setValue(1234);
        QCOMPARE(page->text(), QStringLiteral("Página 1.234"));
        preview->window()->close();
    }

private:
    qr::ReportRequest request() const { return qrtest::companyRequest(database_->database()); }

    // The same with a chart of each company's net value.
    qr::ReportRequest chartRequest() const
    {
        qr::ReportRequest charted = request();
        charted.report.chart = {"CDEMPRESA", {"VLLIQUIDO"}};
        return charted;
    }
    static qr::ReportRequest endless(qr::ReportRequest request)
    {
        return qrtest::endless(std::move(request));
    }
    static inline const QString kChartTitle = QStringLiteral("Valor líquido por Empresa");

    // The text of one page of the preview, painted into a PDF file and read back.
    QString paintedPage(const qr::ReportPreview& preview, int number)
    {
        const QString path = folder_.filePath(QStringLiteral("pagina-%1.pdf").arg(number));
        {
            QPdfWriter writer(path);
            writer.setResolution(300);
            qr::ReportRenderer::preparePage(writer, preview.document().report().orientation);
            QPainter painter(&writer);
            preview.document().paintPage(number, painter);
        }
        return qrtest::pdfPages(path).value(0);
    }

    // The entries ("Lançamento N") of a page, in order.
    static QStringList entries(const QString& page)
    {
        QStringList found;
        static const QRegularExpression entry(QStringLiteral("Lançamento \\d+"));
        for (auto match = entry.globalMatch(page); match.hasNext();)
            found << match.next().captured(0);
        return found;
    }

    std::optional<qrtest::ExpenseDatabase> database_;
    QTemporaryDir folder_;
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
