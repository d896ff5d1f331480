// Bad dates in the due-date edits of the real screen, typed key by key and pasted with Ctrl+V:
// what the edit keeps, what leaving it says, what a run button says, where the focus goes, and
// that the filter the report receives afterwards is the one the user had chosen.
#include "ScreenInput.h"

#include "db/TParam.h"
#include "gul/TBtnPesquisa.h"
#include "gul/TDateEditPlus.h"
#include "vcl/TRadioButton.h"
#include "vcl/TSpeedButton.h"

#include <QDate>
#include <QTest>

using screeninput::Entry;

namespace {

const QStringList kAllParameters{"DATVENIN", "DATVENFIN", "CDEMPRESA", "CDFILILANC", "CENTCUST",
                                 "STATUS",   "TVALOR",    "VALORINI",  "VALORFIM"};

const QString kStartMissing = QStringLiteral("Data de vencimento inicial deve ser informada.");
const QString kEndMissing = QStringLiteral("Data de vencimento final deve ser informada.");
const QString kReversed =
    QStringLiteral("Data de vencimento inicial deve ser menor que a data de vencimento final.");

QString invalid(const char* shown)
{
    return QStringLiteral("Data inválida: %1.").arg(QLatin1String(shown));
}

} // namespace

class BadDatesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void aBadDateIsToldAndTheFilterStays_data();
    void aBadDateIsToldAndTheFilterStays();

private:
    gul::TDateEditPlus* edit(const QString& name) const;

    ScreenTestEnvironment environment_;
    Cli_ksv71400::TfrmRatDespesa* screen_ = nullptr;
};

void BadDatesTest::init()
{
    QCOMPARE(environment_.start(), QString());
    environment_.writeReports({{QStringLiteral("Todos os filtros"), kAllParameters}});
    screen_ = environment_.open();
    QVERIFY(screen_);
}

void BadDatesTest::cleanup()
{
    // Whatever was typed, the screen's message table is the one it was built with.
    if (screen_)
        QCOMPARE(screeninput::messageKeys(*screen_), screeninput::kMessageKeys);
    environment_.stop();
    screen_ = nullptr;
}

gul::TDateEditPlus* BadDatesTest::edit(const QString& name) const
{
    return screen_->findChild<gul::TDateEditPlus*>(name);
}

void BadDatesTest::aBadDateIsToldAndTheFilterStays_data()
{
    QTest::addColumn<QString>("editName");
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");        // what the edit shows once it is in
    QTest::addColumn<QString>("leaveMessage"); // on Tab; empty: none, and the focus moves on
    QTest::addColumn<QString>("runMessage");   // on the run button; empty: the run goes on
    QTest::addColumn<QDate>("date");           // what DATVENIN/DATVENFIN get; null: corrected

    struct Case {
        const char* name;
        const char* input;
        const char* shown;
        QString leave;
        QString runStart; // the run's message when the case is the start date
        QString runEnd;   // and when it is the end date
        QDate date;
    };
    const QList<Case> cases{
        {"31/02/2026",
         "31022026",
         "31/02/2026",
         invalid("31/02/2026"),
         invalid("31/02/2026"),
         invalid("31/02/2026"),
         {}},
        {"29/02/2027, no leap year",
         "29022027",
         "29/02/2027",
         invalid("29/02/2027"),
         invalid("29/02/2027"),
         invalid("29/02/2027"),
         {}},
        {"31/04/2026",
         "31042026",
         "31/04/2026",
         invalid("31/04/2026"),
         invalid("31/04/2026"),
         invalid("31/04/2026"),
         {}},
        {"day 00",
         "00012026",
         "00/01/2026",
         invalid("00/01/2026"),
         invalid("00/01/2026"),
         invalid("00/01/2026"),
         {}},
        {"month 13",
         "01132026",
         "01/13/2026",
         invalid("01/13/2026"),
         invalid("01/13/2026"),
         invalid("01/13/2026"),
         {}},
        {"year 0000",
         "01010000",
         "01/01/0000",
         invalid("01/01/0000"),
         invalid("01/01/0000"),
         invalid("01/01/0000"),
         {}},
        // Told as typed, without the mask's blanks.
        {"partly typed",
         "120",
         "12/0_/____",
         invalid("12/0"),
         invalid("12/0"),
         invalid("12/0"),
         {}},
        {"three-digit year",
         "0103202",
         "01/03/202_",
         invalid("01/03/202"),
         invalid("01/03/202"),
         invalid("01/03/202"),
         {}},
        // Two digits of a year are 2000 to 2049 (00 to 49) or 1950 to 1999 (50 to 99).
        {"two-digit year", "010326", "01/03/26__", {}, {}, {}, {2026, 3, 1}},
        // Letters never enter the mask's digit places: the edit stays empty.
        {"letters", "ab/cd/efgh", "__/__/____", {}, kStartMissing, kEndMissing, {}},
        {"letters among digits", "1a5b0c32d0e2f6", "15/03/2026", {}, {}, {}, {2026, 3, 15}},
        // Days the calendar knows, however far: the run takes them as they are, or the order
        // check answers.
        {"01/01/0001", "01010001", "01/01/0001", {}, {}, kReversed, {1, 1, 1}},
        {"01/01/1753", "01011753", "01/01/1753", {}, {}, kReversed, {1753, 1, 1}},
        {"31/12/9999", "31129999", "31/12/9999", {}, kReversed, {}, {9999, 12, 31}},
    };
    for (const char* editName : {"depDtVenIni", "depDtVenFim"}) {
        const bool start = QLatin1String(editName) == QLatin1String("depDtVenIni");
        for (const Entry entry : {Entry::Typed, Entry::Pasted}) {
            for (const Case& c : cases) {
                // Pasted as a person copies a date: with its slashes; the mask steps over them.
                QString input = QString::fromLatin1(c.input);
                if (entry == Entry::Pasted && input.size() == 8 && !input.contains(u'/'))
                    input = input.left(2) + u'/' + input.mid(2, 2) + u'/' + input.mid(4);
                const QString run = start ? c.runStart : c.runEnd;
                QTest::addRow("%s %s %s", editName, entry == Entry::Typed ? "typed" : "pasted",
                              c.name)
                    << QString::fromLatin1(editName) << entry << input
                    << QString::fromLatin1(c.shown) << c.leave << run << c.date;
            }
        }
    }
}

void BadDatesTest::aBadDateIsToldAndTheFilterStays()
{
    QFETCH(QString, editName);
    QFETCH(Entry, entry);
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QFETCH(QString, leaveMessage);
    QFETCH(QString, runMessage);
    QFETCH(QDate, date);

    // The filter the user chose before the bad date: companies, a cost centre, a status.
    screeninput::pickCodes(screen_->rbtListaEmp, screen_->btnEmpresa, {"02", "04"});
    screeninput::pickCodes(screen_->rbtListaCCusto, screen_->btnCCusto, {"0200"});
    screen_->cbbStatus->SetItemIndex(3);
    const bool start = editName == u"depDtVenIni";
    gul::TDateEditPlus* bad = edit(editName);
    gul::TDateEditPlus* other =
        edit(start ? QStringLiteral("depDtVenFim") : QStringLiteral("depDtVenIni"));
    QVERIFY(bad && other);
    const QString otherDigits = start ? QStringLiteral("31122026") : QStringLiteral("01012026");
    screeninput::enter(other, otherDigits, Entry::Typed);
    QCOMPARE(environment_.messages().texts(), QStringList());

    screeninput::enter(bad, input, entry);
    QCOMPARE(bad->EditText().toUnicode(), shown);

    // Leaving the edit.
    QTest::keyClick(bad, Qt::Key_Tab);
    QCOMPARE(environment_.messages().texts(),
             leaveMessage.isEmpty() ? QStringList() : QStringList{leaveMessage});
    if (!leaveMessage.isEmpty())
        QCOMPARE(screeninput::focusedName(), editName);
    else
        QVERIFY(screeninput::focusedName() != editName);

    // A run button.
    environment_.messages().clear();
    screeninput::clickRunButton(screen_->btnVisualizar);
    QCOMPARE(environment_.messages().texts(),
             runMessage.isEmpty() ? QStringList() : QStringList{runMessage});
    if (!runMessage.isEmpty()) {
        const bool toStart = runMessage == kStartMissing || runMessage == kReversed;
        QCOMPARE(screeninput::focusedName(), toStart ? QStringLiteral("depDtVenIni")
                                             : runMessage == kEndMissing
                                                 ? QStringLiteral("depDtVenFim")
                                                 : editName);
    }
    QVERIFY(screen_->isVisible());

    // The user puts a real date in its place where the run stopped; the report then gets the
    // filter chosen before, untouched by the bad input.
    environment_.messages().clear();
    QDate expected = date;
    if (!runMessage.isEmpty()) {
        const QString corrected = start ? QStringLiteral("01012026") : QStringLiteral("31122026");
        screeninput::enter(bad, corrected, Entry::Typed);
        screeninput::enter(other, otherDigits, Entry::Typed);
        expected = QDate::fromString(corrected, QStringLiteral("ddMMyyyy"));
    }
    const std::optional<qr::ReportRequest> request = screeninput::prepare(*screen_);
    QVERIFY2(request, qPrintable(environment_.messages().texts().join(u'\n')));
    QCOMPARE(environment_.messages().texts(), QStringList());
    const db::TParams& params = request->params;
    const QDate otherDate = QDate::fromString(otherDigits, QStringLiteral("ddMMyyyy"));
    QCOMPARE(params.ParamByName(QStringLiteral("DATVENIN")).AsDateTime().toDate(),
             start ? expected : otherDate);
    QCOMPARE(params.ParamByName(QStringLiteral("DATVENFIN")).AsDateTime().toDate(),
             start ? otherDate : expected);
    QCOMPARE(params.ParamByName(QStringLiteral("CDEMPRESA")).AsString(),
             rtl::AnsiString("_02__04_"));
    QCOMPARE(params.ParamByName(QStringLiteral("CDFILILANC")).AsString(), rtl::AnsiString("T"));
    QCOMPARE(params.ParamByName(QStringLiteral("CENTCUST")).AsString(), rtl::AnsiString("_0200_"));
    QCOMPARE(params.ParamByName(QStringLiteral("STATUS")).AsString(), rtl::AnsiString("A"));
    QCOMPARE(params.ParamByName(QStringLiteral("TVALOR")).AsString(), rtl::AnsiString("T"));
}

QTEST_MAIN(BadDatesTest)
#include "tst_baddates.moc"
