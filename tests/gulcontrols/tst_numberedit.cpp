// The number edit under real keys: what it reads from the text typed, and what leaving it writes.
#include "GulControlsEnvironment.h"

#include <QtTest>

using rtl::AnsiString;

// A slot with a _data partner runs once for each row of that table; Qt Test pairs the two by name,
// so they must be renamed together. The edit under test is nedInicio, while nedFim is where Tab
// takes the focus.
class NumberEditTest : public GulControlsTest {
    Q_OBJECT

private slots:
    void typedTextGivesItsNumber_data();
    void typedTextGivesItsNumber();
    void leavingWritesTheNumberWithItsDecimals_data();
    void leavingWritesTheNumberWithItsDecimals();
    void definitionSetsTheNumberSettings();
    void negativeRoundedToZeroIsWrittenAsZero_data();
    void negativeRoundedToZeroIsWrittenAsZero();
};

void NumberEditTest::typedTextGivesItsNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("number");

    QTest::newRow("nothing") << QString() << 0.0;
    QTest::newRow("zero") << QStringLiteral("0") << 0.0;
    QTest::newRow("whole") << QStringLiteral("150") << 150.0;
    QTest::newRow("one decimal") << QStringLiteral("150,5") << 150.5;
    QTest::newRow("two decimals") << QStringLiteral("150,00") << 150.0;
    // QCOMPARE on doubles allows a relative difference of about 1e-12, here some 0.001, so a value
    // wrong by one cent still fails.
    QTest::newRow("ten digits and two decimals")
        << QStringLiteral("1234567890,12") << 1234567890.12;
    QTest::newRow("decimals only") << QStringLiteral(",75") << 0.75;
}

// The number is read while the focus is still in the edit, before leaving can rewrite the text.
// Text() is compared first, so a key that was not accepted shows up as such and not as a wrong
// number.
void NumberEditTest::typedTextGivesItsNumber()
{
    QFETCH(QString, typed);
    QFETCH(double, number);
    QVERIFY(GulControlsEnvironment::focus(form_->nedInicio));
    QTest::keyClicks(form_->nedInicio, typed);
    QCOMPARE(form_->nedInicio->Text(), AnsiString::fromUnicode(typed));
    QCOMPARE(form_->nedInicio->GetNumber(), number);
}

void NumberEditTest::leavingWritesTheNumberWithItsDecimals_data()
{
    // The column "left" is the text expected after the exit, and "number" is what GetNumber gives
    // for that text. The values of a row must follow the order and types of the columns.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<bool>("currency");
    QTest::addColumn<QString>("left");
    QTest::addColumn<double>("number");

    QTest::newRow("whole") << QStringLiteral("150") << false << false << QStringLiteral("150,00")
                           << 150.0;
    QTest::newRow("one decimal") << QStringLiteral("150,5") << false << false
                                 << QStringLiteral("150,50") << 150.5;
    // The missing whole part is filled in as well: ",5" becomes "0,50".
    QTest::newRow("decimals only")
        << QStringLiteral(",5") << false << false << QStringLiteral("0,50") << 0.5;
    QTest::newRow("zero") << QStringLiteral("0") << false << false << QStringLiteral("0,00") << 0.0;
    QTest::newRow("largest") << QStringLiteral("1234567890,12") << false << false
                             << QStringLiteral("1234567890,12") << 1234567890.12;
    // The number is 0.0 here and in the "zero" row alike, so only the text tells an empty edit
    // from a typed zero.
    QTest::newRow("empty stays empty") << QString() << false << false << QString() << 0.0;
    QTest::newRow("no number stays as it is")
        << QStringLiteral("abc") << false << false << QStringLiteral("abc") << 0.0;
    QTest::newRow("thousands grouped") << QStringLiteral("1234567,5") << true << false
                                       << QStringLiteral("1.234.567,50") << 1234567.5;
    // Grouping follows the typed text even with Thousands off: the result is "1.500,50", not
    // "1500,50".
    QTest::newRow("grouped as typed, without Thousands")
        << QStringLiteral("1.500,5") << false << false << QStringLiteral("1.500,50") << 1500.5;
    QTest::newRow("typed groups, a million") << QStringLiteral("-1.234.567") << false << false
                                             << QStringLiteral("-1.234.567,00") << -1234567.0;
    // A group needs three digits after its dot. "1.5" has one, so it is read neither as 15 nor as
    // 1,5, and the number is 0.
    QTest::newRow("a dot that makes no group stays as it is")
        << QStringLiteral("1.5") << false << false << QStringLiteral("1.5") << 0.0;
    QTest::newRow("currency") << QStringLiteral("12") << false << true << QStringLiteral("R$ 12,00")
                              << 12.0;
    QTest::newRow("currency grouped")
        << QStringLiteral("1234,5") << true << true << QStringLiteral("R$ 1.234,50") << 1234.5;
}

// The focus leaves by Tab, as a user leaves it; the exit handler already reads the written text.
void NumberEditTest::leavingWritesTheNumberWithItsDecimals()
{
    QFETCH(QString, text);
    QFETCH(bool, thousands);
    QFETCH(bool, currency);
    QFETCH(QString, left);
    QFETCH(double, number);
    gul::TNumberEdit* edit = form_->nedInicio;
    edit->SetThousands(thousands);
    edit->SetCurrency(currency);
    edit->SetText(AnsiString::fromUnicode(text));
    QVERIFY(GulControlsEnvironment::focus(edit));
    // Drops what the form recorded up to here, so that the list compared at the end holds only
    // what the Tab causes.
    form_->clearEvents();

    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->nedFim);
    QCOMPARE(edit->Text(), AnsiString::fromUnicode(left));
    QCOMPARE(edit->GetNumber(), number);
    // The exit must be reported exactly once, and with the rewritten text: for "150" the entry is
    // "exit nedInicio 150,00", which fails if the handler runs before the rewrite.
    QCOMPARE(form_->events(), QStringList{QStringLiteral("exit nedInicio %1").arg(left)});
}

void NumberEditTest::definitionSetsTheNumberSettings()
{
    const gul::TNumberEdit* edit = form_->nedFim;
    QCOMPARE(edit->Decimals(), 2);
    QVERIFY(!edit->Currency());
    QVERIFY(!edit->Thousands());
    // The alignment can carry a vertical flag too, so the bit is tested instead of comparing the
    // whole value.
    QVERIFY(edit->alignment() & Qt::AlignRight);
    QCOMPARE(edit->Text(), AnsiString());
    QCOMPARE(edit->GetNumber(), 0.0);
}

// A negative number that its decimals round to zero is written as zero, with no sign, and leaving
// the edit again changes nothing.
void NumberEditTest::negativeRoundedToZeroIsWrittenAsZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("currency");
    QTest::addColumn<QString>("left");

    QTest::newRow("thousandths") << QStringLiteral("-0,001") << 2 << false
                                 << QStringLiteral("0,00");
    QTest::newRow("no decimals") << QStringLiteral("-0,4") << 0 << false << QStringLiteral("0");
    QTest::newRow("currency") << QStringLiteral("-0,004") << 2 << true << QStringLiteral("R$ 0,00");
    // The counterpart of the other rows: at two decimals -0,006 rounds to -0,01, which is not
    // zero, so the sign has to stay.
    QTest::newRow("rounds away from zero")
        << QStringLiteral("-0,006") << 2 << false << QStringLiteral("-0,01");
}

// The focus leaves by Tab and comes back by Shift+Tab, as a user moves through the filter.
void NumberEditTest::negativeRoundedToZeroIsWrittenAsZero()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(bool, currency);
    QFETCH(QString, left);
    gul::TNumberEdit* edit = form_->nedInicio;
    edit->SetDecimals(decimals);
    edit->SetCurrency(currency);
    edit->SetText(AnsiString::fromUnicode(text));
    QVERIFY(GulControlsEnvironment::focus(edit));

    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->nedFim);
    QCOMPARE(edit->Text(), AnsiString::fromUnicode(left));

    // QWidget takes Tab with Shift as a step back in the tab order, which returns the focus to
    // nedInicio.
    QTest::keyClick(form_->nedFim, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), edit);
    // This exit starts from the text the first one wrote, such as "R$ 0,00", and must give the
    // same text again.
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->Text(), AnsiString::fromUnicode(left));
}

QTEST_MAIN(NumberEditTest)
#include "tst_numberedit.moc"
