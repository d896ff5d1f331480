// A report screen's filter captured and applied again on a new screen of the real module, through
// the screen's own controls and lookups: what comes back, what a restricted operator keeps, what is
// left out once taken from the operator, and periods seen from another day. Built for SQLite, and
// again for the Firebird and the PostgreSQL (ODBC) servers of the test fixtures.
#include "ScreenTestEnvironment.h"

#include "ScreenFilter.h"

#include "db/TParam.h"
#include "frm/HostReportDatabase.h"
#include "gul/Pesqlista.h"
#include "rtl/Exception.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>

#include <optional>

using Cli_ksv71400::TfrmRatDespesa;
using rtl::AnsiString;

namespace {

const QString kAllReport = QStringLiteral("Todos os filtros");
// Written first in the report list, so a new screen starts on it and one Down key reaches the
// report with all the parameters.
const QString kStatusReport = QStringLiteral("Só o status");
const QStringList kAllParameters{"DATVENIN", "DATVENFIN", "CDEMPRESA", "CDFILILANC", "CENTCUST",
                                 "STATUS",   "TVALOR",    "VALORINI",  "VALORFIM"};
const Gulvira::SignedInState kAna{AnsiString("ANA"), AnsiString("0001"), false};
// The true marks the restricted operator: his runs get branch 0002 whatever branches a filter
// names.
const Gulvira::SignedInState kJoao{AnsiString("JOAO"), AnsiString("0002"), true};

// The database the screen reads: SQLite unless the test is built for a server.
ScreenTestEnvironment::Database database()
{
#if defined(KSV_SCREEN_FILTER_ON_FIREBIRD)
    // The build defines one of the two macros for a server, or neither for SQLite. If both were
    // defined, Firebird would win.
    return ScreenTestEnvironment::Database::Firebird;
#elif defined(KSV_SCREEN_FILTER_ON_ODBC)
    return ScreenTestEnvironment::Database::Odbc;
#else
    return ScreenTestEnvironment::Database::Sqlite;
#endif
}

} // namespace

// Each test fills a screen by mouse and keys, captures it, and applies the document to a screen
// opened afresh. open() makes the screens, type() and pick() fill them, and run() yields the
// parameters a report would get, so filters are judged by their effect on the report as well as by
// what the controls show.
class ScreenFilterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void comesBackOnANewScreen();
    void aListNotInUseIsNotKept();
    void companiesTakenFromTheOperatorAreLeftOut_data();
    void companiesTakenFromTheOperatorAreLeftOut();
    void restrictedOperatorKeepsTheBranchLock();
    void periodSeenFromTheDayItIsApplied_data();
    void periodSeenFromTheDayItIsApplied();

private:
    TfrmRatDespesa* open(const Gulvira::SignedInState& signedIn = kAna);
    void type(QLineEdit* edit, const QString& keys);
    void pick(vcl::TRadioButton* lista, gul::TBtnPesquisa* lookup, const QStringList& codes);
    // The chosen report's parameters as the hook writes them; nothing when a check stopped it.
    std::optional<db::TParams> run();

    ScreenTestEnvironment environment_;
    // Belongs to the environment's current session: after each stop() it has to be taken anew from
    // environment_.open().
    TfrmRatDespesa* screen_ = nullptr;
};

void ScreenFilterTest::cleanup()
{
    environment_.stop();
    screen_ = nullptr;
}

TfrmRatDespesa* ScreenFilterTest::open(const Gulvira::SignedInState& signedIn)
{
    // Stopping first lets a test call open() twice, the second time for a new screen or another
    // operator.
    environment_.stop();
    // start() gives an empty string on success. The reason for a failure goes to the log, and the
    // null result makes the caller's QVERIFY fail.
    if (const QString failure = environment_.start(signedIn, database()); !failure.isEmpty()) {
        qWarning("%s", qPrintable(failure));
        return nullptr;
    }
    // Written before the screen is opened, so that it finds both reports to list.
    environment_.writeReports(
        {{kStatusReport, {QStringLiteral("STATUS")}}, {kAllReport, kAllParameters}});
    screen_ = environment_.open();
    return screen_;
}

void ScreenFilterTest::type(QLineEdit* edit, const QString& keys)
{
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    // The click may leave the cursor anywhere, and the digits must start at the first position.
    // Only digits are typed for a date, the field has the slashes: 03032026 shows as 03/03/2026.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, keys);
}

void ScreenFilterTest::pick(vcl::TRadioButton* lista, gul::TBtnPesquisa* lookup,
                            const QStringList& codes)
{
    // Six pixels from the left falls on the button's mark. The middle, where QTest clicks by
    // default, can lie past the text of a wide button.
    QTest::mouseClick(lista, Qt::LeftButton, {}, QPoint(6, lista->height() / 2));
    // The chooser answers in place of a dialog, so it must exist before the lookup is clicked. It
    // ignores which lookup asks and gives the same codes to any.
    const Pesqlista::ScopedChooser chooser([codes](const Pesqlista::Lookup&) {
        QList<AnsiString> picked;
        for (const QString& code : codes)
            picked.append(AnsiString::fromUnicode(code));
        return std::optional<QList<AnsiString>>(picked);
    });
    QTest::mouseClick(lookup, Qt::LeftButton);
}

std::optional<db::TParams> ScreenFilterTest::run()
{
    // Afterwards the messages are those of this run alone, which the tests count or print when it
    // fails.
    environment_.messages().clear();
    frm::UseHostDatabase(*screen_->rpddPadrao);
    try {
        // A report must be chosen, since ChosenReport() is dereferenced. A run stopped by a check
        // ends as nothing, whether Prepare returns no request or throws EAbort; any other
        // exception passes on and fails the test.
        const std::optional<qr::ReportRequest> request =
            screen_->rpddPadrao->Prepare(*screen_->ChosenReport());
        if (request)
            return request->params;
    } catch (const rtl::EAbort&) {
    }
    return std::nullopt;
}

void ScreenFilterTest::comesBackOnANewScreen()
{
    QVERIFY(open());
    screen_->cbbReportNames->setFocus();
    QTest::keyClick(screen_->cbbReportNames, Qt::Key_Down);
    QCOMPARE(screen_->ChosenReport()->title, kAllReport);
    type(screen_->depDtVenIni, QStringLiteral("03032026"));
    type(screen_->depDtVenFim, QStringLiteral("17032026"));
    type(screen_->nedValorIni, QStringLiteral("100"));
    // The comma is the decimal sign, and the field completes the value to 2000,50, as checked on
    // the new screen.
    type(screen_->nedValorFim, QStringLiteral("2000,5"));
    screen_->cbbStatus->setFocus();
    // Two Down keys take the status from index 0 to 2, the index expected after the filter is
    // applied.
    QTest::keyClick(screen_->cbbStatus, Qt::Key_Down);
    QTest::keyClick(screen_->cbbStatus, Qt::Key_Down);
    pick(screen_->rbtListaEmp, screen_->btnEmpresa, {"02", "04"});
    pick(screen_->rbtListaCCusto, screen_->btnCCusto, {"0200"});
    // Taken while the first screen is open, to be compared later with the run on the second.
    const std::optional<db::TParams> typed = run();
    QVERIFY(typed);
    const QByteArray document = ScreenFilter::capture(*screen_, QDate(2026, 3, 20));
    // 3 to 17 March is no whole month or year, so the period has no caption and its dates stay
    // fixed even when applied in 2027.
    QCOMPARE(ScreenFilter::periodCaption(document), QString());

    QVERIFY(open());
    // apply() returns a notice of what it had to leave out; empty means that everything came back.
    QCOMPARE(ScreenFilter::apply(*screen_, document, QDate(2027, 1, 1), QStringLiteral("Março")),
             QString());
    QCOMPARE(screen_->ChosenReport()->title, kAllReport);
    QCOMPARE(screen_->depDtVenIni->Text().toUnicode(), QStringLiteral("03/03/2026"));
    QCOMPARE(screen_->nedValorFim->Text().toUnicode(), QStringLiteral("2000,50"));
    QCOMPARE(screen_->cbbStatus->ItemIndex(), 2);
    QVERIFY(screen_->rbtListaEmp->Checked());
    // No branches were picked, so this group must still stand at "all" after the others were set.
    QVERIFY(screen_->rbtTodasFilialRat->Checked());
    QCOMPARE(screen_->btnCCusto->ShownCodes(), QList<AnsiString>{AnsiString("0200")});
    // What the report gets is what it got from the typed filter.
    const std::optional<db::TParams> applied = run();
    QVERIFY2(applied, qPrintable(environment_.messages().texts().join(u'\n')));
    // The counts are compared first, so the loop below cannot run past the shorter list.
    QCOMPARE(applied->Count(), typed->Count());
    for (int i = 0; i < typed->Count(); ++i) {
        QCOMPARE((*applied)[i].Name(), (*typed)[i].Name());
        QCOMPARE((*applied)[i].AsString(), (*typed)[i].AsString());
    }
}

// Codes picked for a list and then left for "all" are no part of the filter: what decides is the
// list's radio button.
void ScreenFilterTest::aListNotInUseIsNotKept()
{
    QVERIFY(open());
    pick(screen_->rbtListaEmp, screen_->btnEmpresa, {"02", "04"});
    // The picked codes 02 and 04 are still with the lookup; only the radio button changes.
    QTest::mouseClick(screen_->rbtTodasEmp, Qt::LeftButton, {},
                      QPoint(6, screen_->rbtTodasEmp->height() / 2));
    QVERIFY(screen_->rbtTodasEmp->Checked());
    // Whether or not a screen greys the button of a list it does not use.
    screen_->btnEmpresa->setEnabled(true);
    const QByteArray document = ScreenFilter::capture(*screen_, QDate(2026, 3, 20));
    const QJsonObject lists = QJsonDocument::fromJson(document).object().value("lists").toObject();
    // Lists are stored under the name of their lookup button, so the missing key shows that the
    // codes were not kept.
    QVERIFY2(!lists.contains(QStringLiteral("btnEmpresa")), document.constData());
}

void ScreenFilterTest::companiesTakenFromTheOperatorAreLeftOut_data()
{
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("list");   // CDEMPRESA as the run gets it; empty: the run stopped
    QTest::addColumn<QString>("notice"); // empty: none

    // The report gets each code between underscores: 01 alone is _01_, and 01 with 03 is _01__03_.
    QTest::newRow("one of two") << QStringList{"01", "03"} << QStringList{"03"}
                                << QStringLiteral("_01_") << QStringLiteral("Empresa 03");
    // With no company left, the filter must not widen to all of them: the list stays chosen but
    // empty, and the run is stopped.
    QTest::newRow("both: the check stops the run")
        << QStringList{"01", "03"} << QStringList{"01", "03"} << QString()
        << QStringLiteral("Empresa 01, 03");
    // Company 05 is not in the filter, so losing it changes neither the list nor the notice.
    QTest::newRow("another one") << QStringList{"01", "03"} << QStringList{"05"}
                                 << QStringLiteral("_01__03_") << QString();
}

void ScreenFilterTest::companiesTakenFromTheOperatorAreLeftOut()
{
    QFETCH(QStringList, kept);
    QFETCH(QStringList, taken);
    QFETCH(QString, list);
    QFETCH(QString, notice);
    if (database() != ScreenTestEnvironment::Database::Sqlite)
        QSKIP("it takes companies from the operator: on the test's own SQLite file alone");
    QVERIFY(open());
    QTest::keyClick(screen_->cbbReportNames, Qt::Key_Down);
    type(screen_->depDtVenIni, QStringLiteral("01012026"));
    type(screen_->depDtVenFim, QStringLiteral("31122026"));
    pick(screen_->rbtListaEmp, screen_->btnEmpresa, kept);
    const QByteArray document = ScreenFilter::capture(*screen_, QDate(2026, 3, 20));

    // The steps of open() done by hand, because the companies must go after the database is
    // started and before the screen is opened on it.
    environment_.stop();
    QCOMPARE(environment_.start(kAna), QString());
    environment_.writeReports(
        {{kStatusReport, {QStringLiteral("STATUS")}}, {kAllReport, kAllParameters}});
    QSqlQuery take(environment_.database().database());
    for (const QString& code : taken)
        QVERIFY(take.exec(QStringLiteral("DELETE FROM OPERADOR_EMPRESA WHERE CDOPERADOR = 'ANA' "
                                         "AND CDEMPRESA = '%1'")
                              .arg(code)));
    screen_ = environment_.open();
    const QString told =
        ScreenFilter::apply(*screen_, document, QDate(2026, 4, 1), QStringLiteral("Fechamento"));
    if (notice.isEmpty()) {
        QCOMPARE(told, QString());
    } else {
        // The notice has to name the companies left out and the filter they were left out of.
        QVERIFY2(told.contains(notice) && told.contains(QStringLiteral("\"Fechamento\"")),
                 qPrintable(told));
    }
    const std::optional<db::TParams> params = run();
    if (list.isEmpty()) {
        QVERIFY(!params);
        QCOMPARE(environment_.messages().texts().size(), 1);
        // The check puts the focus on the list's radio button, where the operator has to pick
        // again.
        QCOMPARE(QApplication::focusWidget(), screen_->rbtListaEmp);
        return;
    }
    QVERIFY2(params, qPrintable(environment_.messages().texts().join(u'\n')));
    // The notice alone would not prove it: the report's own parameter must lack the company taken
    // away.
    QCOMPARE(params->ParamByName(QStringLiteral("CDEMPRESA")).AsString().toUnicode(), list);
}

void ScreenFilterTest::restrictedOperatorKeepsTheBranchLock()
{
    QVERIFY(open(kAna));
    QTest::keyClick(screen_->cbbReportNames, Qt::Key_Down);
    type(screen_->depDtVenIni, QStringLiteral("01012026"));
    type(screen_->depDtVenFim, QStringLiteral("31122026"));
    pick(screen_->rbtListaFilialRat, screen_->btnFilialRat, {"0001", "0003"});
    pick(screen_->rbtListaEmp, screen_->btnEmpresa, {"02", "04"});
    // The null date gives no day to measure the period from, which does not matter here: this test
    // looks only at branches and companies.
    const QByteArray withBranches = ScreenFilter::capture(*screen_, {});
    QTest::mouseClick(screen_->rbtTodasFilialRat, Qt::LeftButton, {},
                      QPoint(6, screen_->rbtTodasFilialRat->height() / 2));
    // The second document differs in the branches alone, which now stand at "all" instead of 0001
    // and 0003.
    const QByteArray allBranches = ScreenFilter::capture(*screen_, {});

    // One document names other branches and one asks for all of them. Neither may get a restricted
    // operator out of his own.
    for (const QByteArray& document : {withBranches, allBranches}) {
        QVERIFY(open(kJoao));
        ScreenFilter::apply(*screen_, document, QDate(2026, 4, 1), QStringLiteral("De Ana"));
        QVERIFY(screen_->rbtListaFilialRat->Checked());
        // The group is disabled with its list still checked, so he cannot change the branch by
        // hand either.
        QVERIFY(!screen_->grbFilialRat->isEnabled());
        const std::optional<db::TParams> params = run();
        QVERIFY2(params, qPrintable(environment_.messages().texts().join(u'\n')));
        QCOMPARE(params->ParamByName(QStringLiteral("CDFILILANC")).AsString().toUnicode(),
                 QStringLiteral("_0002_"));
        // The lock holds for the branches only: the companies of the same filter are applied as
        // saved.
        QCOMPARE(params->ParamByName(QStringLiteral("CDEMPRESA")).AsString().toUnicode(),
                 QStringLiteral("_02__04_"));
    }
}

void ScreenFilterTest::periodSeenFromTheDayItIsApplied_data()
{
    QTest::addColumn<QDate>("savedOn");
    QTest::addColumn<QString>("typedFirst");
    QTest::addColumn<QString>("typedLast");
    QTest::addColumn<QDate>("appliedOn");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    // Seen from 20 January 2027, all of December 2026 is last month. Applied on 1 March, the same
    // filter gives 1 to 28 February, so the last day follows the length of the new month.
    QTest::newRow("last month, into February")
        << QDate(2027, 1, 20) << "01122026"
        << "31122026" << QDate(2027, 3, 1) << QStringLiteral("Mês passado") << "01/02/2027"
        << "28/02/2027";
    // The day of applying may be earlier than the day of saving: from 15 January 2027, last month
    // falls in 2026.
    QTest::newRow("last month, back across the year")
        << QDate(2027, 2, 10) << "01012027"
        << "31012027" << QDate(2027, 1, 15) << QStringLiteral("Mês passado") << "01/12/2026"
        << "31/12/2026";
    // The whole of 2026 saved during 2026 is "this year", and one day into 2027 it already gives
    // 2027.
    QTest::newRow("this year, the next year")
        << QDate(2026, 6, 1) << "01012026"
        << "31122026" << QDate(2027, 1, 2) << QStringLiteral("Este ano") << "01/01/2027"
        << "31/12/2027";
    // 5 to 20 January is only part of a month, so it gets no caption and the later day does not
    // move it.
    QTest::newRow("fixed dates stay")
        << QDate(2027, 2, 10) << "05012027"
        << "20012027" << QDate(2027, 6, 30) << QString() << "05/01/2027"
        << "20/01/2027";
}

void ScreenFilterTest::periodSeenFromTheDayItIsApplied()
{
    QFETCH(QDate, savedOn);
    QFETCH(QString, typedFirst);
    QFETCH(QString, typedLast);
    QFETCH(QDate, appliedOn);
    QFETCH(QString, caption);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QVERIFY(open());
    type(screen_->depDtVenIni, typedFirst);
    type(screen_->depDtVenFim, typedLast);
    const QByteArray document = ScreenFilter::capture(*screen_, savedOn);
    // The caption is read from the document alone, which shows that the kind of period was settled
    // at capture.
    QCOMPARE(ScreenFilter::periodCaption(document), caption);

    // A new screen, so the dates checked below can come only from the filter and not from what was
    // typed.
    QVERIFY(open());
    ScreenFilter::apply(*screen_, document, appliedOn, QStringLiteral("Mensal"));
    QCOMPARE(screen_->depDtVenIni->Text().toUnicode(), first);
    QCOMPARE(screen_->depDtVenFim->Text().toUnicode(), last);
}

// The screens are widgets, so this main makes a full QApplication.
QTEST_MAIN(ScreenFilterTest)
#include "tst_screenfilter.moc"
