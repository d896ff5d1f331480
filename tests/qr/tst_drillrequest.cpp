/*
 * Checks how a drill turns a summary's request and one chosen outline entry into the request for
 * the detail report. Helpers build the summary request and the entry, DrillRequest::make combines
 * them, and the slots read back the title, caption and parameters of the result. The rule under
 * test is that a drill may narrow the summary's filter but not widen it, so an accepted code
 * replaces the list and other codes end in a ReportError. Each test builds its own request, so the
 * slots share no state and need no order.
 */
#include "ReportFixtures.h"

#include "qr/DrillRequest.h"
#include "qr/ReportError.h"

#include <QTest>

namespace {

// The fixture's report as a summary whose companies drill into a detail of its own.
qr::ReportRequest summaryRequest(const QString& companies)
{
    qr::ReportRequest request;
    request.report = qrtest::expensesByCompany();
    // Both the drill and the detail's title below say "Detalhe", and the summary keeps its own
    // title, so a test can tell which of the two reports came back.
    request.report.drill = {"CDEMPRESA", "Detalhe", "CDEMPRESA"};
    request.dialect = QStringLiteral("sqlite");
    request.params = qrtest::januaryParams();
    // The filter is one text with an underscore on both sides of each code: "_01__02_" lists 01
    // and 02, while a bare "T" stands for every company.
    request.params.ParamByName(QStringLiteral("CDEMPRESA"))
        .SetAsString(rtl::AnsiString::fromUnicode(companies));
    request.drillReport = qrtest::expensesByCompany();
    request.drillReport.title = QStringLiteral("Detalhe");
    return request;
}

// Code, name and shown text are equal, so an expected caption or message reads the same whichever
// of them it is built from. Level 0 is the company group that the drill opens from.
qr::OutlineEntry company(const QString& code, int level = 0)
{
    qr::OutlineEntry entry;
    entry.level = level;
    entry.code = code;
    entry.name = code;
    entry.shown = code;
    return entry;
}

QString valueOf(const qr::ReportRequest& request, const char* name)
{
    return request.params.ParamByName(QString::fromLatin1(name)).AsString().toUnicode();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot it is named after.
class TestDrillRequest : public QObject {
    Q_OBJECT

private slots:
    void aCompanyOfTheFilterNarrowsItAndKeepsTheRest()
    {
        const qr::ReportRequest summary = summaryRequest("_01__02_");
        const qr::ReportRequest drilled = qr::DrillRequest::make(summary, company("02"));
        QCOMPARE(drilled.report.title, QStringLiteral("Detalhe"));
        QCOMPARE(drilled.caption, QStringLiteral("Empresa: 02"));
        QCOMPARE(valueOf(drilled, "CDEMPRESA"), QStringLiteral("_02_"));
        // The values are compared in their SQL form, so a kept parameter has to reach the query
        // just as the summary would have sent it.
        for (const char* kept : {"DATVENIN", "DATVENFIN", "STATUS", "TVALOR", "VALORINI"})
            QCOMPARE(drilled.params.ParamByName(QString::fromLatin1(kept)).toSqlValue(),
                     summary.params.ParamByName(QString::fromLatin1(kept)).toSqlValue());
        // The detail opens no further drill, and the summary's own request is as it was.
        QVERIFY(drilled.report.drill.isEmpty());
        QCOMPARE(valueOf(summary, "CDEMPRESA"), QStringLiteral("_01__02_"));
    }

    void aFilterOfEveryCodeTakesAnyAndAPlainParameterItsBareCode()
    {
        // "T" lists no codes, so 05 is accepted without being found in the text, and the result is
        // the one-item list "_05_".
        qr::ReportRequest summary = summaryRequest("T");
        QCOMPARE(valueOf(qr::DrillRequest::make(summary, company("05")), "CDEMPRESA"),
                 QStringLiteral("_05_"));
        // STATUS is no code list in the filter block: it takes the code as it stands.
        summary.report.drill.parameter = QStringLiteral("STATUS");
        summary.drillReport.drill = {};
        QCOMPARE(valueOf(qr::DrillRequest::make(summary, company("B")), "STATUS"),
                 QStringLiteral("B"));
    }

    void whatWouldWidenTheFilterIsRefused_data()
    {
        QTest::addColumn<QString>("companies");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("message");
        QTest::newRow("a company outside the filter")
            << "_01__02_"
            << "03" << 0
            << "Empresa 03 não está no filtro deste relatório: o detalhe só pode restringir o "
               "filtro, nunca ampliá-lo.";
        // The text "1" occurs inside "_01__02_", but the marked form "_1_" does not, so a plain
        // substring search would wrongly accept it.
        QTest::newRow("a code that a listed code holds")
            << "_01__02_"
            << "1" << 0
            << "Empresa 1 não está no filtro deste relatório: o detalhe só pode restringir o "
               "filtro, nunca ampliá-lo.";
        // Wrapped in marks, this code becomes "_01__02_", which equals the whole filter and would
        // select two companies instead of one.
        QTest::newRow("a code that holds the lists' mark")
            << "_01__02_"
            << "01__02" << 0 << "O código \"01__02\" não pode restringir o filtro.";
        // The filter is "T", so membership cannot turn this code away; it is refused because its
        // first letter has no place in the parameter's encoding.
        QTest::newRow("a code Windows-1252 cannot hold")
            << "T"
            << "Ł01" << 0 << "O código \"Ł01\" não pode restringir o filtro.";
        QTest::newRow("the code of every company")
            << "T"
            << "T" << 0 << "O código \"T\" não pode restringir o filtro.";
        // An empty filter is not read as every company. The expected text is only the start of the
        // message, which is enough for the startsWith check.
        QTest::newRow("a filter without the parameter's value")
            << ""
            << "01" << 0 << "Empresa 01 não está no filtro deste relatório";
        QTest::newRow("a group of another level")
            << "_01_"
            << "01" << 1
            << "O detalhe de \"Despesas por empresa\" abre-se de um grupo "
               "de Empresa.";
    }

    void whatWouldWidenTheFilterIsRefused()
    {
        QFETCH(QString, companies);
        QFETCH(QString, code);
        QFETCH(int, level);
        QFETCH(QString, message);
        // QFAIL is reached only when make returns normally; an exception of a type other than
        // ReportError is not caught here and also fails the test.
        try {
            qr::DrillRequest::make(summaryRequest(companies), company(code, level));
            QFAIL("the drill was made");
        } catch (const qr::ReportError& error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
    }

    // A detail that drills itself opens no further drill from a drill.
    void aDrilledReportOpensNoFurtherDrill()
    {
        qr::ReportRequest summary = summaryRequest("_01_");
        summary.drillReport.drill = {"CDEMPRESA", "Outro", "CDEMPRESA"};
        QVERIFY(qr::DrillRequest::make(summary, company("01")).report.drill.isEmpty());
    }

    void aSummaryWithoutADrillOpensNone()
    {
        qr::ReportRequest summary = summaryRequest("_01_");
        // The summary's drill stays filled in and only the detail it leads to is emptied, which is
        // enough for make to throw.
        summary.drillReport = {};
        QVERIFY_THROWS_EXCEPTION(qr::ReportError, qr::DrillRequest::make(summary, company("01")));
    }
};

QTEST_MAIN(TestDrillRequest)
#include "tst_drillrequest.moc"
