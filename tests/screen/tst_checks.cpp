// The screen's checks as a report run meets them: the real dialog raising the screen's hook on
// the real screen, with the filter typed and clicked in as a user does; and the key rule of the
// value edits, seen from the host's limit check.
#include "ScreenTestEnvironment.h"

#include "db/TParam.h"
#include "frm/HostReportDatabase.h"
#include "gul/Consiste.h"
#include "gul/TDateEditPlus.h"
#include "gul/TNumberEdit.h"
#include "rtl/Exception.h"
#include "vcl/TRadioButton.h"
#include "vcl/TSpeedButton.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <optional>

using Cli_ksv71400::TfrmRatDespesa;
using vcl::RecordingPresenter;

// --- What the module hands the host, seen on its way ------------------------------------------
//
// The module calls the host's routines below through its import table, so definitions in this
// executable (which exports them) come first; each notes the call and goes on to the host's own.

namespace {

// One call of the limit check with its arguments copied, since the originals need not outlive the
// call. Text and key are kept as bytes so that a null character stays visible to the comparison.
struct MaxNumberCall {
    QByteArray text;
    int intDigits = 0;
    int decDigits = 0;
    QByteArray key;
    int selStart = 0;
    int selLength = 0;

    friend bool operator==(const MaxNumberCall&, const MaxNumberCall&) = default;
};

// How QCOMPARE shows a call.
char* toString(const MaxNumberCall& call)
{
    // QTest releases the text with delete[], which matches the new[] that qstrdup uses. QCOMPARE
    // finds this function because it stands in the namespace of its argument type.
    return qstrdup(QStringLiteral("(\"%1\", %2, %3, %4, %5, %6)")
                       .arg(QString::fromLatin1(call.text))
                       .arg(call.intDigits)
                       .arg(call.decDigits)
                       .arg(QString::fromLatin1(call.key.toPercentEncoding()))
                       .arg(call.selStart)
                       .arg(call.selLength)
                       .toUtf8()
                       .constData());
}

// Filled by the Consiste::MaxNumber below, one entry for each call in the order of the keys. It
// outlives the screen, so init() empties it, and so does a test that cares only about its last
// key.
QList<MaxNumberCall> maxNumberCalls;

// The names of the report parameters written while a run is watched, in the order written.
QStringList parameterWrites;
// True only while run() prepares the report, so values set on parameters at other times are not
// counted.
bool watchingParameterWrites = false;

// Finds the host's own definition of a function that this executable also defines. RTLD_NEXT
// starts the search after the executable; an ordinary lookup would find the definition here, which
// would then call itself without end. The name must be the mangled one and fit the signature
// exactly, so a changed parameter type needs a new name too. A name not found ends the program at
// once.
template <typename Function> Function hostDefinition(const char* mangledName)
{
    void* symbol = dlsym(RTLD_NEXT, mangledName);
    if (!symbol)
        qFatal("the host does not define %s", mangledName);
    return reinterpret_cast<Function>(symbol);
}

// The length comes from size() and not from the terminating null. A key that is itself the null
// character stays one byte long; read as a C string it would come out empty.
QByteArray bytesOf(const rtl::AnsiString& text)
{
    return QByteArray(text.c_str(), static_cast<qsizetype>(text.size()));
}

void noteWrite(const db::TParam& param)
{
    if (watchingParameterWrites)
        parameterWrites.append(param.Name().toUnicode());
}

} // namespace

// Takes the place of the host's function for the whole process, so its signature has to stay that
// of the header. The host still does the real check with the same arguments.
void Consiste::MaxNumber(const rtl::AnsiString& text, int intDigits, int decDigits,
                         const rtl::AnsiString& key, int selStart, int selLength)
{
    using Host = void (*)(const rtl::AnsiString&, int, int, const rtl::AnsiString&, int, int);
    // Looked up on the first call only and kept for the later ones.
    static const Host host =
        hostDefinition<Host>("_ZN8Consiste9MaxNumberERKN3rtl10AnsiStringEiiS3_ii");
    // Noted before the host runs, so a call is on record whatever the host does with it, an
    // exception included.
    maxNumberCalls.append({bytesOf(text), intDigits, decDigits, bytesOf(key), selStart, selLength});
    host(text, intDigits, decDigits, key, selStart, selLength);
}

// The parameters have separate setters for text and for dates, and both are replaced here so that
// one list shows the order across the two.
void db::TParam::SetAsString(const rtl::AnsiString& text)
{
    using Host = void (*)(db::TParam*, const rtl::AnsiString&);
    // The host's function is a member, but a non-virtual member takes its object as a hidden first
    // argument in this ABI. A plain function pointer with the TParam pointer in front can
    // therefore call it.
    static const Host host =
        hostDefinition<Host>("_ZN2db6TParam11SetAsStringERKN3rtl10AnsiStringE");
    noteWrite(*this);
    host(this, text);
}

// Works like SetAsString above, with the date passed on by value and only the parameter's name
// noted.
void db::TParam::SetAsDateTime(rtl::TDateTime dateTime)
{
    using Host = void (*)(db::TParam*, rtl::TDateTime);
    static const Host host = hostDefinition<Host>("_ZN2db6TParam13SetAsDateTimeEN3rtl9TDateTimeE");
    noteWrite(*this);
    host(this, dateTime);
}

// --- The tests ---------------------------------------------------------------------------------

namespace {

// Serves twice: init() declares these parameters in the report, and
// passingRunWritesTheNineInOrder() expects them to be written in just this order. Reordering the
// list changes what that test demands.
const QStringList kAllParameters{"DATVENIN", "DATVENFIN", "CDEMPRESA", "CDFILILANC", "CENTCUST",
                                 "STATUS",   "TVALOR",    "VALORINI",  "VALORFIM"};

// Takes the digits as typed, day first: "28022026" is a date and "31022026" is not. Empty text is
// no date either, so enterFilter() asks for emptiness separately.
bool isRealDate(const QString& digits)
{
    return QDate::fromString(digits, QStringLiteral("ddMMyyyy")).isValid();
}

} // namespace

// Each test function, and each data row of one, starts with a freshly loaded module and screen,
// because init() and cleanup() run around every one of them. Tests enter a filter with real clicks
// and keys, start a run, and then look at the recorded messages, the focus and the parameter
// writes.
class ChecksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstFaultStopsTheRun_data();
    void firstFaultStopsTheRun();
    void boundariesPass_data();
    void boundariesPass();
    void failedRunFromTheButtonEndsQuietly();
    void passingRunWritesTheNineInOrder();
    void leavingAnImpossibleDateKeepsTheFocus();
    void minusNeverEntersAValueEdit_data();
    void minusNeverEntersAValueEdit();
    void keysReachTheLimitCheckWithTheSelection();
    void pastedMinusGivesNoNegativeValue();

private:
    // The filter as a user enters it: the "Lista" buttons first, then the values, then the dates.
    // A user cannot leave a date edit holding an impossible date, so such a date is typed last
    // and the focus stays there; otherwise the focus is parked in nedValorFim, away from every
    // control a check may send it to.
    void enterFilter(const QString& startDate, const QString& endDate, const QString& startValue,
                     const QString& endValue, const QString& listas);
    // The run as the base screen starts it; true when it went on to the report, false when a
    // check stopped it.
    bool run();

    static void typeInto(QLineEdit* edit, const QString& keys);
    static void clickRadio(vcl::TRadioButton* button);
    QWidget* focused() const { return QApplication::focusWidget(); }

    // One environment serves all the tests; it is started and stopped anew for each.
    ScreenTestEnvironment environment_;
    // Borrowed from the module and valid only between init() and cleanup().
    TfrmRatDespesa* screen_ = nullptr;
    // Holds what the last run prepared and stays empty when a check stopped it.
    std::optional<qr::ReportRequest> request_;
};

void ChecksTest::init()
{
    QCOMPARE(environment_.start(), QString());
    // Has to come before open(), and replaces the report without parameters that start() wrote.
    // With the full list declared, a passing run has a parameter for each filter value.
    environment_.writeReports({{QStringLiteral("Todos os filtros"), kAllParameters}});
    screen_ = environment_.open();
    QVERIFY(screen_);
    QVERIFY(screen_->ChosenReport());
    // These records are global and would otherwise still hold entries from the test before.
    maxNumberCalls.clear();
    parameterWrites.clear();
    request_.reset();
}

void ChecksTest::cleanup()
{
    // run() catches only EAbort, so any other exception would leave the watch on for the next
    // test.
    watchingParameterWrites = false;
    // Unloading frees the screen, and the module's filter state with it.
    environment_.stop();
    screen_ = nullptr;
}

// The click gives the edit the focus as a user would, and Home sets the caret to the start
// wherever the click put it. Text already in the edit is not cleared first.
void ChecksTest::typeInto(QLineEdit* edit, const QString& keys)
{
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, keys);
}

void ChecksTest::clickRadio(vcl::TRadioButton* button)
{
    // On the round mark: the lookup button stands over the caption.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void ChecksTest::enterFilter(const QString& startDate, const QString& endDate,
                             const QString& startValue, const QString& endValue,
                             const QString& listas)
{
    // The letters E, F and C stand for the company, branch and cost centre lists and can be
    // combined, so "EFC" clicks all three. Nothing is then chosen in the lists, which is the fault
    // checks 8 to 10 look for.
    if (listas.contains(u'E'))
        clickRadio(screen_->rbtListaEmp);
    if (listas.contains(u'F'))
        clickRadio(screen_->rbtListaFilialRat);
    if (listas.contains(u'C'))
        clickRadio(screen_->rbtListaCCusto);
    // An empty argument leaves the edit untouched, so the screen's own starting value goes into
    // the run.
    if (!startValue.isEmpty())
        typeInto(screen_->nedValorIni, startValue);
    if (!endValue.isEmpty())
        typeInto(screen_->nedValorFim, endValue);

    // An empty date does not count as impossible: the focus can leave such an edit, and the run
    // itself has to find the gap.
    const bool startImpossible = !startDate.isEmpty() && !isRealDate(startDate);
    const bool endImpossible = !endDate.isEmpty() && !isRealDate(endDate);
    QList<std::pair<gul::TDateEditPlus*, QString>> dates{{screen_->depDtVenIni, startDate},
                                                         {screen_->depDtVenFim, endDate}};
    // With start "31022026" and end "01032026" the end is typed first, and the focus then stays in
    // the start edit. An impossible end needs no swap, as it comes last anyway. No data row gives
    // two impossible dates, since the first one typed could not be left.
    if (startImpossible)
        std::swap(dates[0], dates[1]);
    for (const auto& [edit, digits] : dates) {
        if (!digits.isEmpty())
            typeInto(edit, digits);
    }
    if (!startImpossible && !endImpossible)
        QTest::mouseClick(screen_->nedValorFim, Qt::LeftButton);
}

bool ChecksTest::run()
{
    // Preparing the report here, instead of clicking the button, keeps the preview from opening
    // and lets the abort of a failed check reach this function.
    frm::UseHostDatabase(*screen_->rpddPadrao);
    watchingParameterWrites = true;
    // Prepare() raises the screen's hook, where the checks run. A failed check ends it with
    // EAbort, and only that counts as a stopped run; any other exception goes on to the test and
    // fails it.
    try {
        request_ = screen_->rpddPadrao->Prepare(*screen_->ChosenReport());
    } catch (const rtl::EAbort&) {
        watchingParameterWrites = false;
        return false;
    }
    watchingParameterWrites = false;
    return true;
}

// The number in a row's name is the place of its check in the screen's order. Rows named "before"
// contain more than one fault, and the message expected from them shows which check comes first.
// The column listas takes the letters of enterFilter(), and focus is the object name of the
// control that must have the focus afterwards.
void ChecksTest::firstFaultStopsTheRun_data()
{
    QTest::addColumn<QString>("startDate");
    QTest::addColumn<QString>("endDate");
    QTest::addColumn<QString>("startValue");
    QTest::addColumn<QString>("endValue");
    QTest::addColumn<QString>("listas");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    const QString startMissing = QStringLiteral("Data de vencimento inicial deve ser informada.");
    const QString endMissing = QStringLiteral("Data de vencimento final deve ser informada.");
    const QString bothMissing = QStringLiteral("Data de vencimento deve ser informada.");
    const QString datesReversed =
        QStringLiteral("Data de vencimento inicial deve ser menor que a data de vencimento final.");
    // Messages are compared letter by letter, so the spelling here has to be the one the screen
    // shows.
    const QString valuesReversed =
        QStringLiteral("Valor liquído inicial deve ser menor que o valor liquído final.");
    const QString noCompany = QStringLiteral("Empresa deve ser informada");
    const QString noBranch = QStringLiteral("Filial deve ser informada");
    const QString noCostCentre = QStringLiteral("Centro de custo deve ser informado");

    // 1 and 2: the date edits' own check of an impossible date.
    QTest::newRow("1 start 31/02") << "31022026"
                                   << "01032026"
                                   << ""
                                   << ""
                                   << ""
                                   << "Data inválida: 31/02/2026."
                                   << "depDtVenIni";
    // Seven digits leave the year one short, and the message repeats the date as far as it was
    // typed.
    QTest::newRow("1 start typed in part") << "0103202"
                                           << "01032026"
                                           << ""
                                           << ""
                                           << ""
                                           << "Data inválida: 01/03/202."
                                           << "depDtVenIni";
    // The empty end would be a fault for check 4, but the impossible start stops the run earlier.
    QTest::newRow("1 before 4: start 31/02, end empty") << "31022026"
                                                        << ""
                                                        << ""
                                                        << ""
                                                        << ""
                                                        << "Data inválida: 31/02/2026."
                                                        << "depDtVenIni";
    QTest::newRow("2 end 31/02") << "01022026"
                                 << "31022026"
                                 << ""
                                 << ""
                                 << ""
                                 << "Data inválida: 31/02/2026."
                                 << "depDtVenFim";
    // The empty start alone would give the message of check 3. The impossible end is found first,
    // although it stands second on the screen.
    QTest::newRow("2 before 3: start empty, end 30/02") << ""
                                                        << "30022026"
                                                        << ""
                                                        << ""
                                                        << ""
                                                        << "Data inválida: 30/02/2026."
                                                        << "depDtVenFim";
    // Holds three faults: the impossible end, 150 against an end value left at zero, and a company
    // list with nothing chosen.
    QTest::newRow("2 before the values") << "01022026"
                                         << "31022026"
                                         << "150"
                                         << ""
                                         << "E"
                                         << "Data inválida: 31/02/2026."
                                         << "depDtVenFim";
    // 3 to 5: empty dates.
    QTest::newRow("3 start empty") << ""
                                   << "01032026"
                                   << ""
                                   << ""
                                   << "" << startMissing << "depDtVenIni";
    QTest::newRow("4 end empty") << "01032026"
                                 << ""
                                 << ""
                                 << ""
                                 << "" << endMissing << "depDtVenFim";
    // Two empty dates get a message of their own, not that of the start followed by that of the
    // end.
    QTest::newRow("5 both empty") << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "" << bothMissing << "depDtVenIni";
    QTest::newRow("5 before the lists") << ""
                                        << ""
                                        << ""
                                        << ""
                                        << "EFC" << bothMissing << "depDtVenIni";
    // 6: the end before the start; the focus goes to the start.
    QTest::newRow("6 one day before") << "02032026"
                                      << "01032026"
                                      << ""
                                      << ""
                                      << "" << datesReversed << "depDtVenIni";
    // Day and month are equal and only the year is lower, so a comparison that left out the year
    // would let this pass.
    QTest::newRow("6 a year before") << "01032026"
                                     << "01032025"
                                     << ""
                                     << ""
                                     << "" << datesReversed << "depDtVenIni";
    // The start value of 150 with no end value is also a fault, for check 7, but the dates are
    // compared first.
    QTest::newRow("6 before the values") << "02032026"
                                         << "01032026"
                                         << "150"
                                         << ""
                                         << "" << datesReversed << "depDtVenIni";
    // 7: the end value below the start.
    QTest::newRow("7 start typed, end left at zero") << "01032026"
                                                     << "31032026"
                                                     << "150"
                                                     << ""
                                                     << "" << valuesReversed << "nedValorIni";
    // The gap is 0,01, so the comparison must keep the cents: rounded to whole numbers both values
    // would be 150 and pass.
    QTest::newRow("7 a cent below") << "01032026"
                                    << "31032026"
                                    << "150"
                                    << "149,99"
                                    << "" << valuesReversed << "nedValorIni";
    // 150 over 100 is reported although all three lists are empty as well.
    QTest::newRow("7 before the lists") << "01032026"
                                        << "31032026"
                                        << "150"
                                        << "100"
                                        << "EFC" << valuesReversed << "nedValorIni";
    // 8 to 10: "Lista" with nothing chosen; the focus goes to the "Lista" button.
    QTest::newRow("8 companies") << "01032026"
                                 << "31032026"
                                 << ""
                                 << ""
                                 << "E" << noCompany << "rbtListaEmp";
    // All three lists lack a choice, and only the company is reported.
    QTest::newRow("8 before 9 and 10") << "01032026"
                                       << "31032026"
                                       << ""
                                       << ""
                                       << "EFC" << noCompany << "rbtListaEmp";
    QTest::newRow("9 branches") << "01032026"
                                << "31032026"
                                << ""
                                << ""
                                << "F" << noBranch << "rbtListaFilialRat";
    QTest::newRow("9 before 10") << "01032026"
                                 << "31032026"
                                 << ""
                                 << ""
                                 << "FC" << noBranch << "rbtListaFilialRat";
    QTest::newRow("10 cost centres") << "01032026"
                                     << "31032026"
                                     << ""
                                     << ""
                                     << "C" << noCostCentre << "rbtListaCCusto";
}

void ChecksTest::firstFaultStopsTheRun()
{
    QFETCH(QString, startDate);
    QFETCH(QString, endDate);
    QFETCH(QString, startValue);
    QFETCH(QString, endValue);
    QFETCH(QString, listas);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    enterFilter(startDate, endDate, startValue, endValue, listas);
    // Entering the filter must be silent. Otherwise the message found after the run could have
    // come from the typing.
    QCOMPARE(environment_.messages().texts(), QStringList());
    // Taken before the run, because a check may move the focus. The name is compared below to
    // prove that it really moved.
    const QString focusBefore = focused() ? focused()->objectName() : QString();

    QVERIFY(!run());

    // Exactly one message: the first fault ends the run, and no later check adds a second one.
    QCOMPARE(environment_.messages().texts(), QStringList{message});
    QCOMPARE(environment_.messages().messages().first().kind, RecordingPresenter::Kind::Error);
    QVERIFY(focused());
    QCOMPARE(focused()->objectName(), focus);
    // An edit holding an impossible date keeps the focus from the moment it is left; every
    // other fault moves the focus to its control.
    if (!message.startsWith(u"Data inválida"))
        QVERIFY2(focusBefore != focus, "the focus was on the control at fault already");
    // Nothing may be written before the checks are through, so a stopped run leaves the report's
    // parameters as they were.
    QCOMPARE(parameterWrites, QStringList());
}

// The nearest inputs on the good side of checks 6 and 7. Where the rows above fail by one day or
// one cent, these are equal or just above.
void ChecksTest::boundariesPass_data()
{
    QTest::addColumn<QString>("startDate");
    QTest::addColumn<QString>("endDate");
    QTest::addColumn<QString>("startValue");
    QTest::addColumn<QString>("endValue");

    // Equal dates pass, although the message of check 6 speaks of a start that must be smaller.
    QTest::newRow("equal dates") << "15032026"
                                 << "15032026"
                                 << ""
                                 << "";
    // The end is the later day, yet its digits are the smaller number: 01032026 against 28022026.
    // A comparison of the typed digits would refuse this filter, so the row proves that real dates
    // are compared.
    QTest::newRow("end a day later") << "28022026"
                                     << "01032026"
                                     << ""
                                     << "";
    // The texts "150" and "150,00" differ but their values are equal, so this passes only when
    // numbers are compared.
    QTest::newRow("equal values") << "01032026"
                                  << "31032026"
                                  << "150"
                                  << "150,00";
    // Here the zeros are typed, whereas the rows above leave both value edits untouched.
    QTest::newRow("both values zero") << "01032026"
                                      << "31032026"
                                      << "0"
                                      << "0";
    QTest::newRow("start zero, end above") << "01032026"
                                           << "31032026"
                                           << ""
                                           << "0,01";
}

void ChecksTest::boundariesPass()
{
    QFETCH(QString, startDate);
    QFETCH(QString, endDate);
    QFETCH(QString, startValue);
    QFETCH(QString, endValue);

    enterFilter(startDate, endDate, startValue, endValue, {});
    QVERIFY(run());
    // run() fills the request only after Prepare() has returned, so this confirms that a report
    // was really prepared.
    QVERIFY(request_);
    QCOMPARE(environment_.messages().texts(), QStringList());
}

// Goes through the real button, where run() is not there to catch the abort. The toolkit has to
// take it without a second message and without closing the screen.
void ChecksTest::failedRunFromTheButtonEndsQuietly()
{
    // Two faults are set, the empty start and the company list, and only the message for the start
    // may appear.
    enterFilter({}, QStringLiteral("01032026"), {}, {}, QStringLiteral("E"));
    // Should the run go on to the preview, its dialog must not hold the test.
    QTimer watchdog;
    // A modal dialog would keep the click below from returning. The timer still fires inside the
    // dialog's own event loop and closes it, and the checks after the click then report the
    // failure.
    connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    watchdog.start(500);

    QTest::mouseClick(screen_->btnVisualizar, Qt::LeftButton);

    // The check's message alone: the toolkit's guard took the abort without a word of its own.
    QCOMPARE(environment_.messages().texts(),
             QStringList{QStringLiteral("Data de vencimento inicial deve ser informada.")});
    // The cast gives both sides the same pointer type, which QCOMPARE requires.
    QCOMPARE(focused(), static_cast<QWidget*>(screen_->depDtVenIni));
    QVERIFY(screen_->isVisible());
}

void ChecksTest::passingRunWritesTheNineInOrder()
{
    enterFilter(QStringLiteral("01032026"), QStringLiteral("31032026"), QStringLiteral("10"),
                QStringLiteral("20"), {});
    QVERIFY(run());
    // The whole list is compared, so a missing, repeated or swapped write fails the test.
    QCOMPARE(parameterWrites, kAllParameters);
}

void ChecksTest::leavingAnImpossibleDateKeepsTheFocus()
{
    typeInto(screen_->depDtVenIni, QStringLiteral("31022026"));
    // Tab tries to leave the edit, and that alone must bring the message; no run is started in
    // this test.
    QTest::keyClick(screen_->depDtVenIni, Qt::Key_Tab);

    QCOMPARE(environment_.messages().texts(),
             QStringList{QStringLiteral("Data inválida: 31/02/2026.")});
    QCOMPARE(focused(), static_cast<QWidget*>(screen_->depDtVenIni));

    // A real date lets the focus go on.
    environment_.messages().clear();
    // The same edit takes the new date over the old one, and this time Tab must reach the end date
    // without a message.
    typeInto(screen_->depDtVenIni, QStringLiteral("28022026"));
    QTest::keyClick(screen_->depDtVenIni, Qt::Key_Tab);
    QCOMPARE(environment_.messages().texts(), QStringList());
    QCOMPARE(focused(), static_cast<QWidget*>(screen_->depDtVenFim));
}

void ChecksTest::minusNeverEntersAValueEdit_data()
{
    // These are object names, by which the test finds the edit on the screen.
    QTest::addColumn<QString>("editName");
    QTest::newRow("start") << "nedValorIni";
    QTest::newRow("end") << "nedValorFim";
}

void ChecksTest::minusNeverEntersAValueEdit()
{
    QFETCH(QString, editName);
    auto* edit = screen_->findChild<gul::TNumberEdit*>(editName);
    QVERIFY(edit);

    // Six keys, of which the two minus signs must drop out: "-1-2,5" leaves "12,5".
    typeInto(edit, QStringLiteral("-1-2,5"));

    QCOMPARE(edit->Text(), rtl::AnsiString("12,5"));
    QCOMPARE(edit->GetNumber(), 12.5);
    // The limit check saw every key, each minus sign as the null character.
    const QByteArray null(1, '\0');
    // Each entry shows the text before the key, the limits of 10 and 2 digits, the key, the caret
    // and the length of the selection. A refused minus changes nothing, so the entry after it
    // repeats the same text and caret: "1" at caret 1 for the minus, then again for the 2.
    const QList<MaxNumberCall> expected{{"", 10, 2, null, 0, 0},  {"", 10, 2, "1", 0, 0},
                                        {"1", 10, 2, null, 1, 0}, {"1", 10, 2, "2", 1, 0},
                                        {"12", 10, 2, ",", 2, 0}, {"12,", 10, 2, "5", 3, 0}};
    QCOMPARE(maxNumberCalls, expected);
}

// The check has to know the selection, because a typed key replaces it: a limit judged on the old
// text alone could refuse a key that fits.
void ChecksTest::keysReachTheLimitCheckWithTheSelection()
{
    auto* edit = screen_->nedValorIni;
    typeInto(edit, QStringLiteral("150"));
    // The caret goes back to the start, one step to the right, and then the selection runs to the
    // end. In "150" that selects "50", which is start 1 and length 2.
    QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
    // Drops the three calls made by typing "150", so only the next key is left to compare.
    maxNumberCalls.clear();

    QTest::keyClicks(edit, QStringLiteral("2"));

    // The call still shows "150", since the check comes before the change. The 2 then takes the
    // place of "50" and the text becomes "12".
    QCOMPARE(maxNumberCalls, (QList<MaxNumberCall>{{"150", 10, 2, "2", 1, 2}}));
    QCOMPARE(edit->Text(), rtl::AnsiString("12"));

    // The limits the module passes are the host's to apply: ten digits, two decimals.
    edit->clear();
    // Eleven digits stand before the comma and three after it. The eleventh digit and the third
    // decimal are refused while the keys around them still enter, which gives "1234567890,23".
    typeInto(edit, QStringLiteral("12345678901,234"));
    QCOMPARE(edit->Text(), rtl::AnsiString("1234567890,23"));
}

// Pasting brings no key press for the minus, so this shows that pasted text meets the same rule as
// typed text.
void ChecksTest::pastedMinusGivesNoNegativeValue()
{
    auto* edit = screen_->nedValorFim;
    QGuiApplication::clipboard()->setText(QStringLiteral("-5"));
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keySequence(edit, QKeySequence::Paste);

    QCOMPARE(edit->Text(), rtl::AnsiString("5"));
    QVERIFY(edit->GetNumber() >= 0);
    // The two pasted characters reach the limit check one by one: first the minus, already turned
    // into the null character, then the 5.
    QCOMPARE(maxNumberCalls.size(), 2);
    QCOMPARE(maxNumberCalls.first().key, QByteArray(1, '\0'));
}

// Runs with a full QApplication, which the widgets, the focus and the clipboard in these tests
// depend on.
QTEST_MAIN(ChecksTest)
#include "tst_checks.moc"
