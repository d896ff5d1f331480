// The report's parameters as the screen's hook fills them, through the real dialog on the real
// screen: the filter typed and clicked in, the lists picked through the lookup buttons.
#include "ScreenTestEnvironment.h"

#include "db/TParam.h"
#include "frm/HostReportDatabase.h"
#include "gul/Pesqlista.h"
#include "gul/TBtnPesquisa.h"
#include "gul/TDateEditPlus.h"
#include "gul/TNumberEdit.h"
#include "rtl/Exception.h"
#include "vcl/TComboBox.h"
#include "vcl/TRadioButton.h"

#include <QApplication>
#include <QDate>
#include <QTest>

#include <optional>

using Cli_ksv71400::TfrmRatDespesa;
using rtl::AnsiString;

namespace {

const QString kAllReport = QStringLiteral("Todos os filtros");
const QString kStatusReport = QStringLiteral("Só o status");
const QString kPlainReport = QStringLiteral("Sem filtro");

// These are the names the full report declares. The test that uses them expects exactly nine
// parameters back, so a name added or dropped here has to change the expected count as well.
const QStringList kAllParameters{"DATVENIN", "DATVENFIN", "CDEMPRESA", "CDFILILANC", "CENTCUST",
                                 "STATUS",   "TVALOR",    "VALORINI",  "VALORFIM"};

// Each code is wrapped in its own pair of underscores, so neighbouring codes meet in a double one:
// 01 and 02 give _01__02_. With Todas chosen the company parameter carries this full list, while
// branch and cost centre carry just "T".
const QString kAnasCompanies = QStringLiteral("_01__02__03__04__05_");

// Tells apart the ways a run can end. An EAbort sets stopped and leaves request empty; a dialog
// that gives nothing back, or a title that is not listed, leaves both unset; a prepared report
// fills request.
struct Outcome {
    bool stopped = false;
    std::optional<qr::ReportRequest> request;
};

} // namespace

// Each test sets the filter through the helpers, as a user would with mouse and keys, then calls
// run() and compares the prepared parameters or the message shown. The status is the exception: it
// is set by index.
class ParametersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so a row starts from
    // a newly opened screen and nothing typed or picked in an earlier row carries over.
    void init();
    void cleanup();

    void reportDeclaringAllNine_data();
    void reportDeclaringAllNine();
    void reportDeclaringOnlyStatus();
    void reportDeclaringNoneStillChecks();

private:
    Outcome run(const QString& reportTitle);
    void enterDates(const QString& start, const QString& end);
    // An empty text leaves that edit untouched, which is a different case from typing "0".
    void enterValues(const QString& start, const QString& end);
    // "Lista" for each group named (E, F, C), and a list picked through its lookup button.
    void pickLists(const QString& groups);
    void pick(vcl::TRadioButton* lista, gul::TBtnPesquisa* lookup, const QStringList& codes);

    static void typeInto(QLineEdit* edit, const QString& keys);

    ScreenTestEnvironment environment_;
    // Set by init() and cleared by cleanup(), so it is usable just while a test function runs.
    TfrmRatDespesa* screen_ = nullptr;
};

void ParametersTest::init()
{
    // An empty text means the environment started. Otherwise the comparison fails and prints the
    // text that came back.
    QCOMPARE(environment_.start(), QString());
    // The reports are written before the screen opens, so that its list already holds them when
    // the count is compared with 3 below.
    environment_.writeReports({{kAllReport, kAllParameters},
                               {kStatusReport, {QStringLiteral("STATUS")}},
                               {kPlainReport, {}}});
    screen_ = environment_.open();
    QVERIFY(screen_);
    QCOMPARE(screen_->Reports().reports.size(), 3);
}

void ParametersTest::cleanup()
{
    environment_.stop();
    screen_ = nullptr;
}

// Chooses the report by its title and lets the dialog prepare it, which is where the hook checks
// the filter and fills the parameters. The filter must therefore be complete before this call.
Outcome ParametersTest::run(const QString& reportTitle)
{
    const QStringList titles = screen_->Reports().titles();
    // An unknown title gives index -1, which selects nothing. The check below then returns an
    // outcome with no request, so a caller that verifies request fails instead of running another
    // report.
    screen_->cbbReportNames->SetItemIndex(static_cast<int>(titles.indexOf(reportTitle)));
    Outcome outcome;
    if (!screen_->ChosenReport()) {
        qWarning("no report %s", qPrintable(reportTitle));
        return outcome;
    }
    frm::UseHostDatabase(*screen_->rpddPadrao);
    // A check that refuses the filter ends in EAbort, which is an expected result here and is
    // turned into a flag. Other exceptions are not caught and reach the test runner.
    try {
        outcome.request = screen_->rpddPadrao->Prepare(*screen_->ChosenReport());
    } catch (const rtl::EAbort&) {
        outcome.stopped = true;
    }
    return outcome;
}

void ParametersTest::typeInto(QLineEdit* edit, const QString& keys)
{
    // The click gives the edit the focus near its left edge, and Home then puts the caret at the
    // very start, so the keys fill the edit from its first position wherever the click had placed
    // the caret.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, keys);
}

// Dates are typed as eight digits, day first and without separators: 01032026 is 1 March 2026.
void ParametersTest::enterDates(const QString& start, const QString& end)
{
    typeInto(screen_->depDtVenIni, start);
    typeInto(screen_->depDtVenFim, end);
}

void ParametersTest::enterValues(const QString& start, const QString& end)
{
    // Skipping the empty text keeps "nothing entered" distinct. With an end of 150, a typed start
    // of "0" is expected as "0,00", while an untouched start is expected as an empty text.
    if (!start.isEmpty())
        typeInto(screen_->nedValorIni, start);
    if (!end.isEmpty())
        typeInto(screen_->nedValorFim, end);
}

// The order matters: the lookup button starts disabled and has to be enabled by the click on Lista
// before it can be clicked itself. A failed check in here returns from this helper alone, so the
// test must ask currentTestFailed() afterwards.
void ParametersTest::pick(vcl::TRadioButton* lista, gul::TBtnPesquisa* lookup,
                          const QStringList& codes)
{
    // On the round mark: the lookup button stands over the caption.
    QTest::mouseClick(lista, Qt::LeftButton, {}, QPoint(6, lista->height() / 2));
    QVERIFY(lookup->isEnabled());
    // Answers the lookup with the given codes in place of a person choosing from the list. It has
    // to be in place before the click below, which starts the lookup, and it is a local object, so
    // it ends with this call.
    const Pesqlista::ScopedChooser chooser([codes](const Pesqlista::Lookup&) {
        QList<AnsiString> picked;
        for (const QString& code : codes)
            picked.append(AnsiString::fromUnicode(code));
        return std::optional<QList<AnsiString>>(picked);
    });
    QTest::mouseClick(lookup, Qt::LeftButton);
}

void ParametersTest::pickLists(const QString& groups)
{
    // Each letter is searched for on its own, so their order in the text is irrelevant. The codes
    // are fixed here and the expected texts in the data rows repeat them: 02 and 04 become
    // _02__04_.
    if (groups.contains(u'E'))
        pick(screen_->rbtListaEmp, screen_->btnEmpresa, {"02", "04"});
    if (groups.contains(u'F'))
        pick(screen_->rbtListaFilialRat, screen_->btnFilialRat, {"0001", "0003"});
    if (groups.contains(u'C'))
        pick(screen_->rbtListaCCusto, screen_->btnCCusto, {"0200"});
}

void ParametersTest::reportDeclaringAllNine_data()
{
    // The first four columns are what is entered, the other seven are the texts expected in the
    // parameters. The dates have no column because they are the same in each row.
    QTest::addColumn<QString>("lists");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("startValue");
    QTest::addColumn<QString>("endValue");
    QTest::addColumn<QString>("cdEmpresa");
    QTest::addColumn<QString>("cdFilial");
    QTest::addColumn<QString>("centCust");
    QTest::addColumn<QString>("statusCode"); // "(nada)": not written
    QTest::addColumn<QString>("tValor");
    QTest::addColumn<QString>("valorIni");
    QTest::addColumn<QString>("valorFim");

    // With no value entered, TVALOR is "T" and both limits are a bare "0", not "0,00".
    QTest::newRow("all Todas, values untouched") << "" << 0 << ""
                                                 << "" << kAnasCompanies << "T"
                                                 << "T"
                                                 << "T"
                                                 << "T"
                                                 << "0"
                                                 << "0";
    const QList<std::pair<const char*, const char*>> statuses{
        {"Baixadas", "B"}, {"Descontadas", "D"}, {"Em aberto", "A"}, {"Planejadas", "P"}};
    // The pairs follow the order of the status list after its first item, Todas, hence index + 1:
    // Em aberto is at 2 here, is selected as item 3 and gives "A".
    for (int index = 0; index < statuses.size(); ++index) {
        const auto& [item, code] = statuses.at(index);
        QTest::newRow(item) << "" << index + 1 << ""
                            << "" << kAnasCompanies << "T"
                            << "T" << code << "T"
                            << "0"
                            << "0";
    }
    // Index -1 clears the selection. STATUS is still declared and counted among the nine, but it
    // stays null.
    QTest::newRow("no status selected") << "" << -1 << ""
                                        << "" << kAnasCompanies << "T"
                                        << "T"
                                        << "(nada)"
                                        << "T"
                                        << "0"
                                        << "0";
    // Typed zeros count as no value filter, however many digits are typed: "0" and "000" give the
    // same result as untouched edits.
    QTest::newRow("both values shown as zero") << "" << 0 << "0"
                                               << "000" << kAnasCompanies << "T"
                                               << "T"
                                               << "T"
                                               << "T"
                                               << "0"
                                               << "0";
    // One limit other than zero is enough to turn the value filter on: TVALOR becomes empty and
    // both limits are written with two decimals.
    QTest::newRow("start 0, end 150") << "" << 0 << "0"
                                      << "150" << kAnasCompanies << "T"
                                      << "T"
                                      << "T"
                                      << ""
                                      << "0,00"
                                      << "150,00";
    QTest::newRow("start empty, end 150") << "" << 0 << ""
                                          << "150" << kAnasCompanies << "T"
                                          << "T"
                                          << "T"
                                          << ""
                                          << ""
                                          << "150,00";
    // The comma is the decimal sign, and the text is filled up to two decimals: 25,5 becomes
    // 25,50.
    QTest::newRow("start not zero") << "" << 0 << "25,5"
                                    << "100" << kAnasCompanies << "T"
                                    << "T"
                                    << "T"
                                    << ""
                                    << "25,50"
                                    << "100,00";
    QTest::newRow("lists picked") << "EFC" << 3 << ""
                                  << ""
                                  << "_02__04_"
                                  << "_0001__0003_"
                                  << "_0200_"
                                  << "A"
                                  << "T"
                                  << "0"
                                  << "0";
    QTest::newRow("companies listed, the rest Todas") << "E" << 0 << ""
                                                      << ""
                                                      << "_02__04_"
                                                      << "T"
                                                      << "T"
                                                      << "T"
                                                      << "T"
                                                      << "0"
                                                      << "0";
}

void ParametersTest::reportDeclaringAllNine()
{
    QFETCH(QString, lists);
    QFETCH(int, status);
    QFETCH(QString, startValue);
    QFETCH(QString, endValue);
    QFETCH(QString, cdEmpresa);
    QFETCH(QString, cdFilial);
    QFETCH(QString, centCust);
    QFETCH(QString, statusCode);
    QFETCH(QString, tValor);
    QFETCH(QString, valorIni);
    QFETCH(QString, valorFim);

    pickLists(lists);
    // The checks inside pick() return only from pick(), so without this test the function would go
    // on with a half-filled filter.
    if (QTest::currentTestFailed())
        return;
    screen_->cbbStatus->SetItemIndex(status);
    enterValues(startValue, endValue);
    // Both dates are needed for the run to get past the checks; with none entered it stops, as the
    // status-only test shows.
    enterDates(QStringLiteral("01032026"), QStringLiteral("31032026"));

    const Outcome outcome = run(kAllReport);
    // Checked apart from request, so a failure shows whether a check aborted the run or the dialog
    // gave nothing back.
    QVERIFY(!outcome.stopped);
    // The dialog gives no request when the hook turned its Boolean false.
    QVERIFY(outcome.request);
    QCOMPARE(environment_.messages().texts(), QStringList());
    const db::TParams& params = outcome.request->params;
    QCOMPARE(params.Count(), 9);

    const auto text = [&params](const char* name) {
        return params.ParamByName(QString::fromLatin1(name)).AsString().toUnicode();
    };
    // The dates travel as date values, not as text, so the type is checked here and the values are
    // compared as dates below.
    for (const char* name : {"DATVENIN", "DATVENFIN"})
        QCOMPARE(params.ParamByName(QString::fromLatin1(name)).DataType(), db::ftDateTime);
    QCOMPARE(params.ParamByName(QStringLiteral("DATVENIN")).AsDateTime(),
             rtl::TDateTime::fromDate(QDate(2026, 3, 1)));
    QCOMPARE(params.ParamByName(QStringLiteral("DATVENFIN")).AsDateTime(),
             rtl::TDateTime::fromDate(QDate(2026, 3, 31)));
    QCOMPARE(text("CDEMPRESA"), cdEmpresa);
    QCOMPARE(text("CDFILILANC"), cdFilial);
    QCOMPARE(text("CENTCUST"), centCust);
    const db::TParam& statusParam = params.ParamByName(QStringLiteral("STATUS"));
    if (statusCode == u"(nada)")
        QVERIFY(statusParam.IsNull());
    else
        QCOMPARE(text("STATUS"), statusCode);
    // The empty text is written too, as a text.
    const db::TParam& tValorParam = params.ParamByName(QStringLiteral("TVALOR"));
    QVERIFY(!tValorParam.IsNull());
    QCOMPARE(tValorParam.DataType(), db::ftString);
    QCOMPARE(text("TVALOR"), tValor);
    QCOMPARE(text("VALORINI"), valorIni);
    QCOMPARE(text("VALORFIM"), valorFim);
}

void ParametersTest::reportDeclaringOnlyStatus()
{
    // Item 4 is Planejadas, expected as "P" at the end. The dates are left empty on purpose, to
    // make the first run stop.
    screen_->cbbStatus->SetItemIndex(4);

    // The checks run all the same.
    const Outcome stopped = run(kStatusReport);
    QVERIFY(stopped.stopped);
    QCOMPARE(environment_.messages().texts(),
             QStringList{QStringLiteral("Data de vencimento deve ser informada.")});

    environment_.messages().clear();
    pickLists(QStringLiteral("E"));
    if (QTest::currentTestFailed())
        return;
    // Companies and values are filled in although the report declares neither. They must not add
    // parameters, so the count below stays at 1.
    enterValues(QStringLiteral("10"), QStringLiteral("20"));
    enterDates(QStringLiteral("01032026"), QStringLiteral("31032026"));
    const Outcome outcome = run(kStatusReport);
    QVERIFY(outcome.request);
    const db::TParams& params = outcome.request->params;
    QCOMPARE(params.Count(), 1);
    QCOMPARE(params[0].Name(), AnsiString("STATUS"));
    QCOMPARE(params[0].AsString(), AnsiString("P"));
}

void ParametersTest::reportDeclaringNoneStillChecks()
{
    enterDates(QStringLiteral("01032026"), QStringLiteral("31032026"));
    // The end is left untouched, which does not mean an open range: a start of 150 with no end is
    // refused as a start above its end.
    enterValues(QStringLiteral("150"), {});

    const Outcome stopped = run(kPlainReport);
    QVERIFY(stopped.stopped);
    QCOMPARE(environment_.messages().texts(),
             QStringList{QStringLiteral(
                 "Valor liquído inicial deve ser menor que o valor liquído final.")});
    // A refused value range also puts the focus back into the start value.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen_->nedValorIni));

    // Messages pile up across runs, so the old one is removed to let the last comparison prove
    // that the second run showed none.
    environment_.messages().clear();
    // The start keeps the 150 typed before, so both limits are now equal, and an equal pair passes
    // the check.
    enterValues({}, QStringLiteral("150"));
    const Outcome outcome = run(kPlainReport);
    QVERIFY(outcome.request);
    QVERIFY(outcome.request->params.isEmpty());
    QCOMPARE(environment_.messages().texts(), QStringList());
}

// The macro supplies main() with the QApplication that widgets need. The moc output is included
// below it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ParametersTest)
#include "tst_parameters.moc"
