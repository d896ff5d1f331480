// The preview as a reading tool: the map of the report's groups beside the pages (F9), its jumps
// and keys, and the drill from a summary's companies into their detail, on the rows, the
// subtotals and the chart's bars; on SQLite files of the test's own.
#include "ExpenseDatabase.h"
#include "OpenPreviews.h"
#include "PdfText.h"
#include "ReportFixtures.h"

#include "qr/PreviewDrill.h"
#include "qr/ReportPreview.h"
#include "vcl/RecordingPresenter.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <optional>

namespace {

const QString kFarName = QStringLiteral("Łódź ☃ 日本");
const QString kEveryCompany = QStringLiteral("_01__02__03__04__05_");

// Expenses by company, each company shown with its name from NOMES (namesTable): 02's holds
// what Windows-1252 cannot.
qr::ReportDefinition namedCompanies()
{
    qr::ReportDefinition report = qrtest::expensesByCompany();
    report.queries.insert(
        QStringLiteral("sqlite"),
        QStringLiteral("SELECT D.VLLIQUIDO, D.CDEMPRESA, D.DTVENC, D.HISTORICO,\n"
                       "       D.CDEMPRESA || ' - ' || N.NOME AS EMPRESA\n"
                       "FROM DESPESA D JOIN NOMES N ON N.CDEMPRESA = D.CDEMPRESA\n"
                       "WHERE date(D.DTVENC) BETWEEN date(:DATVENIN) AND date(:DATVENFIN)\n"
                       "  AND (:STATUS = 'T' OR D.STATUS = :STATUS)\n"
                       "  AND instr(:CDEMPRESA, '_' || D.CDEMPRESA || '_') > 0\n"
                       "  AND (:TVALOR = 'T' OR D.VLLIQUIDO > 0)\n"
                       "ORDER BY D.CDEMPRESA, D.DTVENC, D.ID"));
    report.groups = {
        {"EMPRESA", "Empresa", qr::FieldFormat::Text, {"VLLIQUIDO"}, QStringLiteral("CDEMPRESA")}};
    return report;
}

// The companies' names, bound as they are (a query's own text is Windows-1252).
QString namesTable(const QSqlDatabase& database)
{
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("CREATE TABLE NOMES (CDEMPRESA TEXT, NOME TEXT)")))
        return query.lastError().text();
    for (int company = 1; company <= 5; ++company) {
        const QString code = QStringLiteral("0%1").arg(company);
        query.prepare(QStringLiteral("INSERT INTO NOMES VALUES (?, ?)"));
        query.addBindValue(code);
        query.addBindValue(company == 2 ? kFarName : QStringLiteral("Empresa ") + code);
        if (!query.exec())
            return query.lastError().text();
    }
    return {};
}

QStringList rowsOf(const QTreeWidget& tree)
{
    QStringList rows;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree.topLevelItem(i);
        rows << QStringLiteral("%1 | %2 | %3").arg(item->text(0), item->text(1), item->text(2));
    }
    return rows;
}

} // namespace

class TestPreviewOutline : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        vcl::CreateApplication();
        QVERIFY(vcl::Application());
        auto recorder = std::make_unique<vcl::RecordingPresenter>();
        messages_ = recorder.get();
        kept_ = vcl::Application()->SetPresenter(std::move(recorder));
    }

    void cleanupTestCase()
    {
        vcl::Application()->SetPresenter(std::move(kept_));
        messages_ = nullptr;
        vcl::DestroyApplication();
    }

    void init()
    {
        database_.emplace();
        QVERIFY2(database_->isValid(), qPrintable(database_->errorString()));
        QCOMPARE(namesTable(database_->database()), QString());
        QVERIFY(folder_.isValid());
        messages_->clear();
    }

    void cleanup()
    {
        // The previews are windows of the application's MDI area; each goes with its run.
        if (QMdiArea* area = vcl::Application()->MdiArea()) {
            for (QMdiSubWindow* window : area->subWindowList())
                delete window;
        }
        qrtest::deleteOpenPreviews();
        database_.reset();
    }

    // F9 shows the map with the focus in it; every company with its first page and subtotal;
    // Enter and a click go to a company's page, scrolled to its header; F9 hides it again.
    void theMapListsTheGroupsAndGoesToThem()
    {
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        qr::ReportPreview* preview = qr::ReportPreview::open(request(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        QVERIFY(preview->pageCount() >= 5);
        auto* map = preview->findChild<QTreeWidget*>(QStringLiteral("trvMapaRelatorio"));
        QVERIFY(map);
        QVERIFY(!preview->isOutlineShown());
        QCOMPARE(map->accessibleName(), QStringLiteral("Mapa do relatório"));
        QCOMPARE(preview->findChild<QPushButton*>(QStringLiteral("btnMapa"))->accessibleName(),
                 QStringLiteral("Mapa do relatório"));

        QTest::keyClick(preview->findChild<QScrollArea*>(), Qt::Key_F9);
        QVERIFY(preview->isOutlineShown());
        QVERIFY(map->hasFocus());
        const QList<qr::OutlineEntry> groups = preview->document().outline().entries();
        QCOMPARE(groups.size(), 5);
        QStringList expected;
        for (const qr::OutlineEntry& group : groups)
            expected << QStringLiteral("%1 | %2 | %3")
                            .arg(group.shown, QString::number(group.page), group.subtotal);
        QCOMPARE(rowsOf(*map), expected);
        QCOMPARE(map->topLevelItem(1)->text(0), QStringLiteral("02 - ") + kFarName);
        QVERIFY2(groups[0].subtotal.startsWith(QStringLiteral("Valor líquido: ")),
                 qPrintable(groups[0].subtotal));
        QVERIFY(groups[4].page > groups[1].page);

        // The keyboard alone: to the last company, Enter; back up to the second, Enter.
        QTest::keyClick(map, Qt::Key_End);
        QTest::keyClick(map, Qt::Key_Return);
        QCOMPARE(preview->currentPage(), groups[4].page);
        QVERIFY(map->hasFocus());
        QTest::keyClick(map, Qt::Key_Home);
        QTest::keyClick(map, Qt::Key_Down);
        QTest::keyClick(map, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(preview->currentPage(), groups[1].page);
        // The page scrolled to the group's header.
        const QScrollBar* down = preview->findChild<QScrollArea*>()->verticalScrollBar();
        const qreal dpi = preview->logicalDpiX() * preview->zoom();
        const int header = qRound((10.0 / 25.4 + groups[1].top / 300.0) * dpi);
        QVERIFY(down->maximum() > 0);
        QCOMPARE(down->value(), std::min(down->maximum(), header));

        const QRect third = map->visualItemRect(map->topLevelItem(2));
        QTest::mouseClick(map->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(preview->currentPage(), groups[2].page);

        QTest::keyClick(map, Qt::Key_F9);
        QVERIFY(!preview->isOutlineShown());
        QVERIFY(preview->findChild<QScrollArea*>()->hasFocus());
    }

    // While the run goes on, the groups come into the map as their pages are made, the one
    // under way without its subtotal; a cancelled run keeps what it made.
    void theMapFillsAsTheRunGoesAndStaysAfterACancel()
    {
        qr::ReportRequest endless = request();
        endless.report.queries.insert(
            QStringLiteral("sqlite"),
            QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N\n"
                           "                        WHERE I < 1000000000)\n"
                           "SELECT 1.5 AS VLLIQUIDO, printf('%03d', I / 200) AS CDEMPRESA,\n"
                           "       printf('%03d', I / 200) || ' - ' ||\n"
                           "         (SELECT NOME FROM NOMES WHERE CDEMPRESA = '02') AS EMPRESA,\n"
                           "       '2024-01-05' AS DTVENC, 'Lançamento ' || I AS HISTORICO\n"
                           "FROM N WHERE :DATVENIN IS NOT NULL AND :DATVENFIN IS NOT NULL\n"
                           "  AND :STATUS IS NOT NULL AND :CDEMPRESA IS NOT NULL\n"
                           "  AND :TVALOR IS NOT NULL"));
        qr::ReportPreview* preview = qr::ReportPreview::open(endless, nullptr);
        preview->setOutlineShown(true);
        auto* map = preview->findChild<QTreeWidget*>(QStringLiteral("trvMapaRelatorio"));
        QTRY_VERIFY_WITH_TIMEOUT(map->topLevelItemCount() >= 3, 20000);
        QVERIFY(preview->isRunning());
        QVERIFY(!map->topLevelItem(0)->text(2).isEmpty());
        preview->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 5000);
        const qsizetype groups = preview->document().outline().size();
        QCOMPARE(map->topLevelItemCount(), groups);
        // The last group never closed: no subtotal, whatever its page.
        QCOMPARE(map->topLevelItem(map->topLevelItemCount() - 1)->text(2), QString());
        QVERIFY(map->topLevelItem(1)->text(0).endsWith(kFarName));
    }

    // The preview's PDF has the map's groups as its bookmarks.
    void thePreviewsPdfCarriesTheMap()
    {
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        qr::ReportPreview* preview = qr::ReportPreview::open(request(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        const QString path = folder_.filePath(QStringLiteral("mapa.pdf"));
        QVERIFY(preview->exportPdf(path));
        QCOMPARE(qrtest::pdfProblems(path), QString());
        QStringList expected;
        for (const qr::OutlineEntry& group : preview->document().outline().entries())
            expected << QStringLiteral("%1 -> %2").arg(group.shown).arg(group.page);
        QCOMPARE(qrtest::pdfOutline(path), expected);
    }

    // Down marks the first company of the page, Enter opens its detail: a new preview titled
    // with the company, whose rows are that company's alone; the summary's filter is as it was.
    void enterOnACompanyOpensItsDetail()
    {
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        const qr::ReportRequest summary = drillingRequest(kEveryCompany);
        qr::ReportPreview* preview = qr::ReportPreview::open(summary, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        QSignalSpy opened(preview, &qr::ReportPreview::drillOpened);
        auto* pages = preview->findChild<QScrollArea*>();
        pages->setFocus();
        QTest::keyClick(pages, Qt::Key_Down);
        QCOMPARE(preview->drillControl()->markedGroup(), QStringLiteral("01 - Empresa 01"));
        QVERIFY(pages->accessibleDescription().contains("01 - Empresa 01"));
        QTest::keyClick(pages, Qt::Key_Return);
        QCOMPARE(opened.count(), 1);
        auto* detail = opened[0][0].value<qr::ReportPreview*>();
        QVERIFY(detail && detail != preview);
        QCOMPARE(detail->windowTitle(),
                 QStringLiteral("Visualizar: Despesas detalhadas (Empresa: 01 - Empresa 01)"));
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isRunning(), 10000);
        QCOMPARE(detail->document().rowCount(), 60);
        const QList<qr::OutlineEntry> groups = detail->document().outline().entries();
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups[0].code, QStringLiteral("01"));
        QCOMPARE(summary.params.ParamByName("CDEMPRESA").AsString().toUnicode(), kEveryCompany);
        // The detail opens no further detail.
        QVERIFY(!detail->drillControl());
    }

    // A double-click on a company's subtotal, and on its bars on the chart's page, opens its
    // detail too.
    void aDoubleClickOnASubtotalOrABarOpensItsDetail()
    {
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        qr::ReportRequest summary = drillingRequest(kEveryCompany);
        summary.report.chart = {"CDEMPRESA", {"VLLIQUIDO"}};
        qr::ReportPreview* preview = qr::ReportPreview::open(summary, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        QSignalSpy opened(preview, &qr::ReportPreview::drillOpened);
        auto* view = preview->findChild<QLabel*>(QStringLiteral("lblPaginaVisualizada"));
        const qr::PreviewDrill* drill = preview->drillControl();

        // Company 02's subtotal: the foot of its box, on the page where it closes.
        const qr::OutlineEntry second = preview->document().outline().at(1);
        preview->showPage(second.endPage);
        const QList<qr::PreviewDrill::Target> rows = drill->targets(second.endPage);
        const auto closing = std::find_if(rows.begin(), rows.end(), [](const auto& target) {
            return target.group.code == QStringLiteral("02");
        });
        QVERIFY(closing != rows.end());
        const QRect subtotal = drill->toPixels(closing->box);
        QTest::mouseDClick(view, Qt::LeftButton, {},
                           QPoint(subtotal.center().x(), subtotal.bottom() - 3));
        QCOMPARE(opened.count(), 1);
        QVERIFY(opened[0][0].value<qr::ReportPreview*>()->windowTitle().endsWith(
            QStringLiteral("(Empresa: 02 - ") + kFarName + ")"));

        // The chart's page: one column a company, 04's opens 04.
        preview->showPage(preview->pageCount());
        const QList<qr::PreviewDrill::Target> bars = drill->targets(preview->pageCount());
        QCOMPARE(bars.size(), 5);
        QCOMPARE(bars[3].group.code, QStringLiteral("04"));
        QTest::mouseDClick(view, Qt::LeftButton, {}, drill->toPixels(bars[3].box).center());
        QCOMPARE(opened.count(), 2);
        QVERIFY(opened[1][0].value<qr::ReportPreview*>()->windowTitle().endsWith(
            QStringLiteral("(Empresa: 04 - Empresa 04)")));
        // Outside every company (the page's margin): nothing opens.
        QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(opened.count(), 2);
    }

    // A company outside the summary's filter (or one the operator may not see, which the screen
    // never writes there) is refused with the reason, and no preview opens.
    void aDrillOutsideTheFilterIsRefused()
    {
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        qr::ReportPreview* preview = qr::ReportPreview::open(drillingRequest("_01__02_"), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        QVERIFY2(preview->document().isWhole(), qPrintable(preview->statusText()));
        QSignalSpy opened(preview, &qr::ReportPreview::drillOpened);
        qr::OutlineEntry other = preview->document().outline().at(0);
        other.code = QStringLiteral("03");
        QCOMPARE(preview->drill(other), nullptr);
        QCOMPARE(opened.count(), 0);
        QCOMPARE(messages_->texts().join('\n'),
                 QStringLiteral("Empresa 03 não está no filtro deste relatório: o detalhe só pode "
                                "restringir o filtro, nunca ampliá-lo."));
    }

    // The detail's run cancelled: it keeps its pages, says so, and the summary is untouched.
    void aDrilledRunCancelledKeepsTheSummary()
    {
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        qr::ReportRequest summary = drillingRequest(kEveryCompany);
        // The detail of a company reads without end.
        summary.drillReport.queries.insert(
            QStringLiteral("sqlite"),
            QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N\n"
                           "                        WHERE I < 1000000000)\n"
                           "SELECT 0.01 AS VLLIQUIDO, substr(:CDEMPRESA, 2, 2) AS CDEMPRESA,\n"
                           "       '01 - Empresa 01' AS EMPRESA, '2024-01-05' AS DTVENC,\n"
                           "       'Lançamento ' || I AS HISTORICO\n"
                           "FROM N WHERE :DATVENIN IS NOT NULL AND :DATVENFIN IS NOT NULL\n"
                           "  AND :STATUS IS NOT NULL AND :TVALOR IS NOT NULL"));
        qr::ReportPreview* preview = qr::ReportPreview::open(summary, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        const QString summaryStatus = preview->statusText();
        qr::ReportPreview* detail = preview->drill(preview->document().outline().at(0));
        QVERIFY(detail);
        QTRY_VERIFY_WITH_TIMEOUT(
            detail->statusText().contains("registros lidos") && detail->pageCount() > 0, 10000);
        QTest::keyClick(detail->findChild<QScrollArea*>(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isRunning(), 3000);
        QVERIFY2(detail->statusText().startsWith("Cancelado após"),
                 qPrintable(detail->statusText()));
        QVERIFY(!detail->document().isWhole());
        QCOMPARE(preview->statusText(), summaryStatus);
        QVERIFY(preview->document().isWhole());
        // Closing the detail during another run of it leaves the summary as it was too.
        qr::ReportPreview* again = preview->drill(preview->document().outline().at(0));
        QVERIFY(again);
        QPointer<qr::ReportPreview> gone = again;
        again->closeWindow();
        QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), 5000);
        QCOMPARE(preview->statusText(), summaryStatus);
        // Closing a detail goes back to the summary it came from.
        QTRY_COMPARE(vcl::Application()->MdiArea()->activeSubWindow(), preview->parentWidget());
    }

private:
    qr::ReportRequest request() const
    {
        db::TParams params = qrtest::januaryParams();
        params.ParamByName("CDEMPRESA").SetAsString(rtl::AnsiString::fromUnicode(kEveryCompany));
        return {namedCompanies(), "sqlite", qr::ConnectionSettings::of(database_->database()),
                params};
    }

    // The same report as a summary that drills into a copy of itself.
    qr::ReportRequest drillingRequest(const QString& companies) const
    {
        qr::ReportRequest summary = request();
        summary.params.ParamByName("CDEMPRESA")
            .SetAsString(rtl::AnsiString::fromUnicode(companies));
        summary.report.drill = {"CDEMPRESA", "Despesas detalhadas", "CDEMPRESA"};
        summary.drillReport = namedCompanies();
        summary.drillReport.title = QStringLiteral("Despesas detalhadas");
        return summary;
    }

    std::optional<qrtest::ExpenseDatabase> database_;
    QTemporaryDir folder_;
    vcl::RecordingPresenter* messages_ = nullptr;
    std::unique_ptr<vcl::MessagePresenter> kept_;
};

QTEST_MAIN(TestPreviewOutline)
#include "tst_previewoutline.moc"
