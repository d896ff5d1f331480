/*
 * Checks how report values become text for the printed page and for CSV, how amounts add up
 * without loss, and how the filter lines of a report header are put together. A table of values
 * runs through the display and csv calls of a formatter, which must agree on the value and differ
 * only in grouping. The sums take the other path: a value becomes an amount, amounts are added,
 * and only the total is turned into text. The header test builds a definition and a set of
 * parameters and compares the finished lines. Tests share no state, so they can run in any order.
 */
#include "qr/FilterHeader.h"
#include "qr/ReportError.h"
#include "qr/ValueFormatter.h"

#include "rtl/AnsiString.h"
#include "rtl/TDateTime.h"

#include <QTest>

#include <limits>

// Lets the format travel as a column of the test table, which stores its cells by metatype. The
// macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(qr::FieldFormat)

using qr::FieldFormat;

class TestValueFormatter : public QObject {
    Q_OBJECT

private slots:
    void formatsTheBrazilianWay_data()
    {
        // Each row gives one value and format with both expected texts. The page groups thousands
        // with points, CSV leaves them out, and both keep the decimal comma.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<FieldFormat>("format");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("csv");

        QTest::newRow("money") << QVariant(1234567.891) << FieldFormat::Money << "1.234.567,89"
                               << "1234567,89";
        QTest::newRow("money negative") << QVariant(-0.5) << FieldFormat::Money << "-0,50"
                                        << "-0,50";
        QTest::newRow("money whole") << QVariant(150) << FieldFormat::Money << "150,00"
                                     << "150,00";
        // The double nearest 2.675 lies slightly below it, so rounding the binary value would give
        // 2,67. Expecting 2,68 requires rounding the decimal digits as written.
        QTest::newRow("money rounds half up") << QVariant(2.675) << FieldFormat::Money << "2,68"
                                              << "2,68";
        // A point with no comma is the decimal mark here; in the next row, where a comma follows,
        // the point only groups thousands.
        QTest::newRow("money as database text")
            << QVariant(QStringLiteral("1234.5")) << FieldFormat::Money << "1.234,50"
            << "1234,50";
        QTest::newRow("money as edit text")
            << QVariant(QStringLiteral("1.234,56")) << FieldFormat::Money << "1.234,56"
            << "1234,56";
        QTest::newRow("money unreadable stays as it is")
            << QVariant(QStringLiteral("abc")) << FieldFormat::Money << "abc"
            << "abc";
        QTest::newRow("money at fifteen digits")
            << QVariant(999999999999999.0) << FieldFormat::Money << "999.999.999.999.999,00"
            << "999999999999999,00";
        // About 1.2e22 cents, and more digits than a double keeps, so the text must not pass
        // through either a double or a 64-bit count.
        QTest::newRow("money beyond 64 bits of cents, as text")
            << QVariant(QStringLiteral("123456789012345678901.25")) << FieldFormat::Money
            << "123.456.789.012.345.678.901,25"
            << "123456789012345678901,25";
        QTest::newRow("integer") << QVariant(qlonglong(1234567)) << FieldFormat::Integer
                                 << "1.234.567"
                                 << "1234567";
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << FieldFormat::Date << "05/03/2024"
                              << "05/03/2024";
        // The time is dropped and the day stays, even a minute before midnight.
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59)))
                                   << FieldFormat::Date << "31/12/2024"
                                   << "31/12/2024";
        QTest::newRow("date as ISO text") << QVariant(QStringLiteral("2024-03-05T00:00:00.000"))
                                          << FieldFormat::Date << "05/03/2024"
                                          << "05/03/2024";
        QTest::newRow("host date-time")
            << QVariant::fromValue(rtl::TDateTime::fromDate(QDate(2023, 1, 31)))
            << FieldFormat::Date << "31/01/2023"
            << "31/01/2023";
        // Each code has an underscore on both sides, so two stand between neighbours; splitting
        // must not yield empty codes.
        QTest::newRow("code list")
            << QVariant(QStringLiteral("_01__02__10_")) << FieldFormat::Codes << "01, 02, 10"
            << "01, 02, 10";
        QTest::newRow("windows-1252 text")
            << QVariant::fromValue(rtl::AnsiString::fromUtf8("Liquído")) << FieldFormat::Text
            << "Liquído"
            << "Liquído";
        // A null that still has the type double. Converted without a null check it would read as 0
        // and print 0,00 instead of nothing.
        QTest::newRow("null money")
            << QVariant(QMetaType::fromType<double>()) << FieldFormat::Money << ""
            << "";
    }

    void formatsTheBrazilianWay()
    {
        QFETCH(QVariant, value);
        QFETCH(FieldFormat, format);
        QFETCH(QString, page);
        QFETCH(QString, csv);

        const qr::ValueFormatter formatter;
        QCOMPARE(formatter.display(value, format), page);
        QCOMPARE(formatter.csv(value, format), csv);
    }

    void amountsAddUpInCents()
    {
        const qr::ValueFormatter formatter;
        qr::Amount total;
        // Ten additions of 0.1 as doubles end just under 1; as cents they are 10 times 10, exactly
        // 100.
        for (int i = 0; i < 10; ++i)
            QVERIFY(total.add(*formatter.amount(0.1, FieldFormat::Money)));
        QCOMPARE(formatter.displayAmount(total, FieldFormat::Money), QStringLiteral("1,00"));
        // No amount comes back for a null, for text that is no number, or for a number whose
        // format is not numeric, so callers must test the result before using it.
        QVERIFY(!formatter.amount(QVariant(), FieldFormat::Money));
        QVERIFY(!formatter.amount(QStringLiteral("abc"), FieldFormat::Money));
        QVERIFY(!formatter.amount(5, FieldFormat::Text));
    }

    // 236 amounts of 999.999.999.999.999,00 overflow 64 bits of cents; the sum stays exact.
    void largeAmountsAddUpExactly()
    {
        const qr::ValueFormatter formatter;
        qr::Amount total;
        for (int i = 0; i < 236; ++i)
            QVERIFY(total.add(*formatter.amount(999999999999999.0, FieldFormat::Money)));
        // The total is about 2.36e19 cents, past even an unsigned 64-bit count. A double could not
        // hold it either: at this size whole numbers are 32 apart.
        QCOMPARE(formatter.displayAmount(total, FieldFormat::Money),
                 QStringLiteral("235.999.999.999.999.764,00"));
        // A half rounds away from zero, so a negative amount ends in 57, not 56.
        QCOMPARE(formatter.csv(QStringLiteral("-1234.565"), FieldFormat::Money),
                 QStringLiteral("-1234,57"));
    }

    // A number that cannot be held, and a sum that cannot, are refused, never wrapped.
    void amountsThatCannotBeHeldAreRefused()
    {
        const qr::ValueFormatter formatter;
        QVERIFY_THROWS_EXCEPTION(qr::ReportError, formatter.amount(1e300, FieldFormat::Money));
        // Where amount throws, display falls back to the number's own text, so a page can still
        // show it.
        QCOMPARE(formatter.display(1e300, FieldFormat::Money).left(4), QStringLiteral("1e+3"));
        qr::Amount most(std::numeric_limits<qr::Amount::Count>::max());
        // A refused addition returns false and leaves the total as it was, which the next
        // comparison checks.
        QVERIFY(!most.add(qr::Amount(1)));
        QCOMPARE(most, qr::Amount(std::numeric_limits<qr::Amount::Count>::max()));
        qr::Amount least(std::numeric_limits<qr::Amount::Count>::min());
        // The lowest count has no positive counterpart in 128 bits, so negating it before writing
        // its digits would overflow.
        QCOMPARE(least.toText(0, u','), QStringLiteral("-170141183460469231731687303715884105728"));
    }

    void filterHeaderShowsGivenParametersFormatted()
    {
        qr::ReportDefinition report;
        report.filter = {
            {"DATVENIN", "Vencimento de", FieldFormat::Date, {}},
            {"CDEMPRESA", "Empresas", FieldFormat::Codes, "Todas"},
            {"CENTCUST", "Centros de custo", FieldFormat::Codes, "Todas"},
            {"STATUS", "Status", FieldFormat::Text, {}},
            // The words of the screen's combo for the code it wrote; a code it has no words for
            // as it stands.
            {"SITUACAO", "Situação", FieldFormat::Text, "Todas", {}, {{"B", "Baixadas"}}},
            {"TIPO", "Tipo", FieldFormat::Text, "Todos", {}, {{"D", "Despesas"}}},
            {"VALORINI", "Valor inicial", FieldFormat::Money, {}},
            // Printed only when the range applies: TVALOR holds "T" here.
            {"VALORFIM", "Valor final", FieldFormat::Money, {}, "TVALOR"},
        };
        db::TParams params;
        // The name is in lower case while the filter has it in capitals: the lookup ignores case.
        params.CreateParam(db::ftUnknown, rtl::AnsiString("datvenin"), db::ptInput)
            .SetAsDateTime(rtl::TDateTime::fromDate(QDate(2024, 1, 2)));
        params.CreateParam(db::ftUnknown, rtl::AnsiString("CDEMPRESA"), db::ptInput)
            .SetAsString(rtl::AnsiString("_01__03_"));
        // The value T prints the filter's word for everything, Todas, instead of being read as a
        // code.
        params.CreateParam(db::ftUnknown, rtl::AnsiString("CENTCUST"), db::ptInput)
            .SetAsString(rtl::AnsiString("T"));
        // Declared but left alone by the screen: printed empty, not left out.
        params.CreateParam(db::ftUnknown, rtl::AnsiString("STATUS"), db::ptInput);
        params.CreateParam(db::ftUnknown, rtl::AnsiString("SITUACAO"), db::ptInput)
            .SetAsString(rtl::AnsiString("B"));
        params.CreateParam(db::ftUnknown, rtl::AnsiString("TIPO"), db::ptInput)
            .SetAsString(rtl::AnsiString("X"));
        params.CreateParam(db::ftUnknown, rtl::AnsiString("VALORINI"), db::ptInput)
            .SetAsString(rtl::AnsiString("150,00"));
        params.CreateParam(db::ftUnknown, rtl::AnsiString("VALORFIM"), db::ptInput)
            .SetAsString(rtl::AnsiString("0"));
        params.CreateParam(db::ftUnknown, rtl::AnsiString("TVALOR"), db::ptInput)
            .SetAsString(rtl::AnsiString("T"));

        // Comparing the whole list also fixes the order, which follows the filter. Eight filters
        // give seven lines, since VALORFIM is left out.
        QCOMPARE(
            qr::FilterHeader::entries(report, params),
            QStringList({"Vencimento de: 02/01/2024", "Empresas: 01, 03", "Centros de custo: Todas",
                         "Status: ", "Situação: Baixadas", "Tipo: X", "Valor inicial: 150,00"}));
    }
};

QTEST_GUILESS_MAIN(TestValueFormatter)
#include "tst_valueformatter.moc"
