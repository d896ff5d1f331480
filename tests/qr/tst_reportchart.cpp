// The bar chart of a report's group sums: its scale, and its pages after the rows in the PDF
// (read back with pdftotext and pdfinfo) and on a page image, where the bars' areas are
// measured against the sums.

#include "PdfText.h"

#include "qr/BarChartPainter.h"
#include "qr/ChartScale.h"
#include "qr/PdfExport.h"
#include "qr/ReportDocument.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using qrtest::lineWith;

namespace {

const QDateTime kPrintedAt(QDate(2024, 1, 15), QTime(10, 30));

QStringList summaryFields()
{
    return {"EMPRESA", "CDEMPRESA", "VLDESPESA", "VLRECEITA"};
}

// Expenses and revenues by company, one row a status, the company's sums charted.
qr::ReportDefinition summaryByCompany()
{
    using qr::ColumnAlignment;
    using qr::FieldFormat;
    qr::ReportDefinition report;
    report.title = QStringLiteral("Resumo por empresa");
    report.queries.insert(QStringLiteral("default"), QStringLiteral("SELECT 1"));
    report.columns = {
        {"CDEMPRESA", "Emp.", 20, ColumnAlignment::Left, FieldFormat::Text},
        {"VLDESPESA", "Despesas", 40, ColumnAlignment::Right, FieldFormat::Money},
        {"VLRECEITA", "Receitas", 40, ColumnAlignment::Right, FieldFormat::Money},
    };
    report.groups = {
        {"EMPRESA", "Empresa", FieldFormat::Text, {"VLDESPESA", "VLRECEITA"}, "CDEMPRESA"}};
    report.totals = {"VLDESPESA", "VLRECEITA"};
    report.chart = {"CDEMPRESA", {"VLDESPESA", "VLRECEITA"}};
    return report;
}

QVariantList summaryRow(const QString& code, const QString& name, double expenses, double revenues)
{
    return {QStringLiteral("%1 - %2").arg(code, name), code, expenses, revenues};
}

QList<QVariantList> threeCompanies()
{
    return {summaryRow("01", "Comércio São João", 600, 500),
            summaryRow("01", "Comércio São João", 400, 0),
            summaryRow("02", "Indústria Açores Ltda", 250, 1500),
            summaryRow("03", "Transportes Łódź Ônix", -200, 0)};
}

} // namespace

class TestReportChart : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(folder_.isValid()); }

    void scaleHoldsZeroAndEveryValueInRoundSteps_data()
    {
        QTest::addColumn<double>("smallest");
        QTest::addColumn<double>("largest");
        QTest::addColumn<QStringList>("labels");

        QTest::newRow("millions") << 0.0 << 1234567.89
                                  << QStringList{"0",       "0,25 mi", "0,50 mi",
                                                 "0,75 mi", "1,00 mi", "1,25 mi"};
        QTest::newRow("nothing to show")
            << 0.0 << 0.0 << QStringList{"0", "0,2", "0,4", "0,6", "0,8", "1,0"};
        QTest::newRow("hundreds") << 0.0 << 950.0
                                  << QStringList{"0", "200", "400", "600", "800", "1.000"};
        QTest::newRow("a credit below zero")
            << -1500.0 << 4200.0 << QStringList{"-2.000", "0", "2.000", "4.000", "6.000"};
        QTest::newRow("tens of thousands")
            << 0.0 << 48000.0 << QStringList{"0", "10 mil", "20 mil", "30 mil", "40 mil", "50 mil"};
        QTest::newRow("billions") << 0.0 << 3.2e9
                                  << QStringList{"0", "1 bi", "2 bi", "3 bi", "4 bi"};
        QTest::newRow("only losses")
            << -12.0 << -3.0 << QStringList{"-12,5", "-10,0", "-7,5", "-5,0", "-2,5", "0"};
    }

    void scaleHoldsZeroAndEveryValueInRoundSteps()
    {
        QFETCH(double, smallest);
        QFETCH(double, largest);
        QFETCH(QStringList, labels);

        const qr::ChartScale scale(smallest, largest);
        QStringList shown;
        for (const double tick : scale.ticks())
            shown << scale.label(tick);
        QCOMPARE(shown.join(" | "), labels.join(" | "));
        QVERIFY(scale.lowest() <= std::min(smallest, 0.0));
        QVERIFY(scale.highest() >= std::max(largest, 0.0));
        QCOMPARE(scale.fraction(scale.lowest()), 0.0);
        QCOMPARE(scale.fraction(scale.highest()), 1.0);
    }

    // The chart is the last page, counted in "Página X de Y", with the title, the legend, each
    // company's code and name and its sums in the pt-BR form.
    void chartPageFollowsTheRows()
    {
        const QString path = folder_.filePath("resumo.pdf");
        QCOMPARE(exportPdf(summaryByCompany(), threeCompanies(), path), 2);
        QCOMPARE(qrtest::pdfPageCount(path), 2);
        const QStringList pages = qrtest::pdfPages(path);
        QCOMPARE(pages.size(), 2);
        QVERIFY(!lineWith(pages[0], {"Resumo por empresa", "Página 1 de 2"}).isEmpty());
        QVERIFY(!lineWith(pages[0], {"Total geral", "1.050,00", "2.000,00"}).isEmpty());

        const QString& chart = pages[1];
        QVERIFY2(!lineWith(chart, {"Resumo por empresa", "Página 2 de 2"}).isEmpty(),
                 qPrintable(chart));
        QVERIFY(chart.contains("Emitido em 15/01/2024 10:30"));
        QVERIFY(chart.contains("Despesas e Receitas por Empresa"));
        QVERIFY(!lineWith(chart, {"Despesas", "Receitas"}).isEmpty());
        QVERIFY(!lineWith(chart, {"01", "02", "03"}).isEmpty());
        for (const char* text : {"Comércio", "São João", "Indústria", "Łódź", "1.000,00", "500,00",
                                 "250,00", "1.500,00", "-200,00", "0,00"})
            QVERIFY2(chart.contains(QString::fromUtf8(text)), text);
        // The rows and their totals are not on the chart's page.
        QVERIFY(!chart.contains("Total geral"));
    }

    // A report without a chart, and a run without rows, end with their last page of rows.
    void noChartPageWithoutAChartOrRows()
    {
        qr::ReportDefinition plain = summaryByCompany();
        plain.chart = {};
        const QString path = folder_.filePath("sem-grafico.pdf");
        QCOMPARE(exportPdf(plain, threeCompanies(), path), 1);
        QCOMPARE(qrtest::pdfPageCount(path), 1);

        const QString empty = folder_.filePath("vazio.pdf");
        QCOMPARE(exportPdf(summaryByCompany(), {}, empty), 1);
        const QStringList pages = qrtest::pdfPages(empty);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains("Nenhum registro encontrado."));
        QVERIFY(!pages[0].contains("por Empresa"));
    }

    // Only a run that ended well has the chart: a cancelled or failed one stops with the pages
    // of rows it made, whose sums are not whole.
    void aStoppedRunHasNoChart()
    {
        for (const bool ended : {false, true}) {
            qr::ReportDocument document(summaryByCompany(), {}, kPrintedAt);
            {
                qr::ReportDocumentSink sink(
                    std::shared_ptr<qr::ReportDocument>(&document, [](qr::ReportDocument*) {}));
                sink.begin(summaryFields());
                for (const QVariantList& row : threeCompanies())
                    sink.row(row);
                if (ended)
                    sink.end();
            }
            QCOMPARE(document.isWhole(), ended);
            QCOMPARE(document.pagesMade(), ended ? 2 : 1);
        }
    }

    // The bars' areas on the page image stand as the sums do: each series' colour covers, in
    // proportion, what its amounts add up to (a negative bar as its size), and none is cut.
    void barsStandAsTheSums()
    {
        qr::ReportDocument document(summaryByCompany(), {}, kPrintedAt);
        document.begin(summaryFields());
        for (const QVariantList& row : threeCompanies())
            document.row(row);
        document.end();
        QCOMPARE(document.pagesMade(), 2);

        const QImage page = pageImage(document, 2, 150);
        const qint64 expenses = pixelsNear(page, qr::BarChartPainter::seriesColour(0));
        const qint64 revenues = pixelsNear(page, qr::BarChartPainter::seriesColour(1));
        QVERIFY2(expenses > 1000 && revenues > 1000,
                 qPrintable(QStringLiteral("%1 %2").arg(expenses).arg(revenues)));
        // |1000| + |250| + |-200| against 500 + 1500.
        const double ratio = static_cast<double>(expenses) / revenues;
        QVERIFY2(std::abs(ratio - 1450.0 / 2000.0) < 0.03, qPrintable(QString::number(ratio)));

        // The page of rows has no bars.
        const QImage rows = pageImage(document, 1, 150);
        QCOMPARE(pixelsNear(rows, qr::BarChartPainter::seriesColour(0)), 0);
    }

    // More companies than a page holds go on as many chart pages as they need, each saying
    // which part it is, all on one scale: the largest company's tick is on every part.
    void manyCompaniesGoOnOverSeveralChartPages()
    {
        QList<QVariantList> rows;
        for (int i = 1; i <= 25; ++i)
            rows << summaryRow(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')),
                               QStringLiteral("Empresa número %1").arg(i), 1000.0 * i, 500.0 * i);
        const QString path = folder_.filePath("muitas.pdf");
        const int pageCount = exportPdf(summaryByCompany(), rows, path);
        const QStringList pages = qrtest::pdfPages(path);
        QCOMPARE(pages.size(), pageCount);
        QVERIFY(pageCount >= 4);
        const QStringList charts = pages.mid(pageCount - 3);
        QVERIFY(!pages[pageCount - 4].contains("Parte"));
        QVERIFY(pages[pageCount - 4].contains("Total geral"));
        const QStringList parts = {"Parte 1 de 3 (1 a 10 de 25)", "Parte 2 de 3 (11 a 20 de 25)",
                                   "Parte 3 de 3 (21 a 25 de 25)"};
        for (int i = 0; i < 3; ++i) {
            const QString& chart = charts[i];
            QVERIFY2(chart.contains(parts[i]), qPrintable(chart));
            QVERIFY(
                !lineWith(chart,
                          {QStringLiteral("Página %1 de %2").arg(pageCount - 2 + i).arg(pageCount)})
                     .isEmpty());
            QVERIFY2(chart.contains("25 mil"), qPrintable(chart));
            // Company n's expenses are n thousand: the part's first and last companies.
            for (const int company : {i * 10 + 1, std::min(i * 10 + 10, 25)})
                QVERIFY(chart.contains(QStringLiteral("%1.000,00").arg(company)));
        }
        QVERIFY(!charts[0].contains("11.000,00"));
        QVERIFY(!charts[1].contains("21.000,00"));
    }

private:
    int exportPdf(const qr::ReportDefinition& report, const QList<QVariantList>& rows,
                  const QString& path)
    {
        qr::PdfExport pdf(report, {}, path, kPrintedAt);
        pdf.begin(summaryFields());
        for (const QVariantList& row : rows)
            pdf.row(row);
        pdf.end();
        return pdf.pageCount();
    }

    // The page as the preview paints it, at `dpi`.
    static QImage pageImage(const qr::ReportDocument& document, int number, int dpi)
    {
        const int dotsPerMetre = qRound(dpi / 0.0254);
        QImage image(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi), QImage::Format_RGB32);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(10 / 25.4 * dpi, 10 / 25.4 * dpi);
        document.paintPage(number, painter);
        return image;
    }

    static qint64 pixelsNear(const QImage& image, const QColor& colour)
    {
        qint64 count = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = line[x];
                if (std::abs(qRed(pixel) - colour.red()) +
                        std::abs(qGreen(pixel) - colour.green()) +
                        std::abs(qBlue(pixel) - colour.blue()) <
                    30)
                    ++count;
            }
        }
        return count;
    }

    QTemporaryDir folder_;
};

QTEST_MAIN(TestReportChart)
#include "tst_reportchart.moc"
