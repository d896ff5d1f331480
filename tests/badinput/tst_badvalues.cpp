// Bad numbers in the net-value edits of the real screen, typed key by key and pasted with
// Ctrl+V: every key goes through the screen's key rule and the host's number limit, so what the
// edit keeps is always a number of at most ten digits and two decimals, never negative; a key
// the limit drops goes silently. A run then hands the report the texts the edits show.
#include "ScreenInput.h"

#include "db/TParam.h"
#include "gul/TBtnPesquisa.h"
#include "gul/TNumberEdit.h"
#include "vcl/TRadioButton.h"

#include <QElapsedTimer>
#include <QTest>

using screeninput::Entry;

namespace {

const QStringList kAllParameters{"DATVENIN", "DATVENFIN", "CDEMPRESA", "CDFILILANC", "CENTCUST",
                                 "STATUS",   "TVALOR",    "VALORINI",  "VALORFIM"};

// The largest value the limit lets in: the other edit holds it, so any start value passes the
// order check, and it is the end of the range when the start edit is the one under test.
const QString kLargest = QStringLiteral("9999999999,99");

QString oneMebibyteOfDigits()
{
    QString digits;
    digits.reserve(1024 * 1024);
    while (digits.size() < 1024 * 1024)
        digits += QStringLiteral("1234567890");
    digits.truncate(1024 * 1024);
    return digits;
}

} // namespace

class BadValuesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void theEditKeepsAValidValue_data();
    void theEditKeepsAValidValue();

private:
    ScreenTestEnvironment environment_;
    Cli_ksv71400::TfrmRatDespesa* screen_ = nullptr;
};

void BadValuesTest::init()
{
    QCOMPARE(environment_.start(), QString());
    environment_.writeReports({{QStringLiteral("Todos os filtros"), kAllParameters}});
    screen_ = environment_.open();
    QVERIFY(screen_);
}

void BadValuesTest::cleanup()
{
    // Whatever was typed, the screen's message table is the one it was built with.
    if (screen_)
        QCOMPARE(screeninput::messageKeys(*screen_), screeninput::kMessageKeys);
    environment_.stop();
    screen_ = nullptr;
}

void BadValuesTest::theEditKeepsAValidValue_data()
{
    QTest::addColumn<QString>("editName");
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("kept");  // the text while the focus is there
    QTest::addColumn<QString>("shown"); // the text once the focus has left
    QTest::addColumn<double>("number");

    struct Case {
        const char* name;
        QString input;
        const char* kept;
        const char* shown;
        double number;
    };
    const QList<Case> cases{
        {"minus five", QStringLiteral("-5"), "5", "5,00", 5},
        {"minus between digits", QStringLiteral("1-2"), "12", "12,00", 12},
        {"letters", QStringLiteral("abc"), "", "", 0},
        {"letters among digits", QStringLiteral("1a2b,c5"), "12,5", "12,50", 12.5},
        {"eleven integer digits", QStringLiteral("12345678901"), "1234567890", "1234567890,00",
         1234567890},
        {"leading zeros", QStringLiteral("00000000100"), "00000000100", "100,00", 100},
        {"leading zeros before eleven digits", QStringLiteral("0012345678901"), "001234567890",
         "1234567890,00", 1234567890},
        {"three decimals", QStringLiteral("1,234"), "1,23", "1,23", 1.23},
        {"several separators", QStringLiteral("1.2.3,4,5"), "123,45", "123,45", 123.45},
        {"a leading separator", QStringLiteral(",5"), ",5", "0,50", 0.5},
        {"blanks and a currency sign", QStringLiteral(" R$ 7 "), "7", "7,00", 7},
        {"an exponent", QStringLiteral("1e5"), "15", "15,00", 15},
    };
    for (const char* editName : {"nedValorIni", "nedValorFim"}) {
        for (const Entry entry : {Entry::Typed, Entry::Pasted}) {
            for (const Case& c : cases)
                QTest::addRow("%s %s %s", editName, entry == Entry::Typed ? "typed" : "pasted",
                              c.name)
                    << QString::fromLatin1(editName) << entry << c.input
                    << QString::fromLatin1(c.kept) << QString::fromLatin1(c.shown) << c.number;
        }
        // Qt Test types ASCII keys only; these come by the clipboard.
        QTest::addRow("%s pasted digits outside Windows-1252", editName)
            << QString::fromLatin1(editName) << Entry::Pasted
            << QStringLiteral("\u0663\uFF15\u00B9") << ""
            << "" << 0.0;
        // A paste is cut to the edit's limit before its keys go in: what stands past it is lost.
        QTest::addRow("%s pasted, a digit past the 32767th character", editName)
            << QString::fromLatin1(editName) << Entry::Pasted
            << QString(32767, u'-') + QStringLiteral("5") << ""
            << "" << 0.0;
        // Leading zeros do not count among the ten digits, but no more than ten are taken.
        QTest::addRow("%s pasted forty zeros and two digits", editName)
            << QString::fromLatin1(editName) << Entry::Pasted
            << QString(40, u'0') + QStringLiteral("75") << QString(10, u'0') + QStringLiteral("75")
            << "75,00" << 75.0;
        QTest::addRow("%s pasted 1 MiB of digits", editName)
            << QString::fromLatin1(editName) << Entry::Pasted << oneMebibyteOfDigits()
            << "1234567890"
            << "1234567890,00" << 1234567890.0;
    }
}

void BadValuesTest::theEditKeepsAValidValue()
{
    QFETCH(QString, editName);
    QFETCH(Entry, entry);
    QFETCH(QString, input);
    QFETCH(QString, kept);
    QFETCH(QString, shown);
    QFETCH(double, number);

    screeninput::pickCodes(screen_->rbtListaEmp, screen_->btnEmpresa, {"01", "05"});
    for (auto [edit, digits] :
         {std::pair{screen_->depDtVenIni, "01012026"}, std::pair{screen_->depDtVenFim, "31122026"}})
        screeninput::enter(edit, QString::fromLatin1(digits), Entry::Typed);
    const bool start = editName == u"nedValorIni";
    gul::TNumberEdit* edit = start ? screen_->nedValorIni : screen_->nedValorFim;
    gul::TNumberEdit* other = start ? screen_->nedValorFim : screen_->nedValorIni;
    if (start)
        screeninput::enter(other, kLargest, Entry::Typed);

    QElapsedTimer clock;
    clock.start();
    screeninput::enter(edit, input, entry);
    QVERIFY2(clock.elapsed() < 10000, "the edit took its input too slowly");
    QCOMPARE(edit->Text().toUnicode(), kept);
    QCOMPARE(edit->GetNumber(), number);
    QVERIFY(edit->GetNumber() >= 0);

    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->Text().toUnicode(), shown);
    QCOMPARE(edit->GetNumber(), number);
    QCOMPARE(environment_.messages().texts(), QStringList());

    // The report gets the texts as the edits show them, and the companies chosen before.
    const std::optional<qr::ReportRequest> request = screeninput::prepare(*screen_);
    QVERIFY2(request, qPrintable(environment_.messages().texts().join(u'\n')));
    const db::TParams& params = request->params;
    const bool bothZero = number == 0 && !start;
    QCOMPARE(params.ParamByName(QStringLiteral("TVALOR")).AsString(),
             rtl::AnsiString(bothZero ? "T" : ""));
    if (!bothZero) {
        QCOMPARE(params.ParamByName(QStringLiteral("VALORINI")).AsString().toUnicode(),
                 start ? shown : QString());
        QCOMPARE(params.ParamByName(QStringLiteral("VALORFIM")).AsString().toUnicode(),
                 start ? kLargest : shown);
    }
    QCOMPARE(params.ParamByName(QStringLiteral("CDEMPRESA")).AsString(),
             rtl::AnsiString("_01__05_"));
}

QTEST_MAIN(BadValuesTest)
#include "tst_badvalues.moc"
