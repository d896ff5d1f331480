// A number edit left with a negative number that its decimals round to zero writes zero, with no
// sign, and leaving it again changes nothing.
#include "GulControlsEnvironment.h"

#include <QtTest>

using rtl::AnsiString;

class NumberEditRoundingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { environment_.start(); }
    void cleanupTestCase() { environment_.stop(); }
    void init() { QVERIFY((form_ = environment_.openForm())); }
    void cleanup() { environment_.closeForm(); }

    void negativeRoundedToZeroIsWrittenAsZero_data();
    void negativeRoundedToZeroIsWrittenAsZero();

private:
    GulControlsEnvironment environment_;
    TGulControlsForm* form_ = nullptr;
};

void NumberEditRoundingTest::negativeRoundedToZeroIsWrittenAsZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("currency");
    QTest::addColumn<QString>("left");

    QTest::newRow("thousandths") << QStringLiteral("-0,001") << 2 << false
                                 << QStringLiteral("0,00");
    QTest::newRow("no decimals") << QStringLiteral("-0,4") << 0 << false << QStringLiteral("0");
    QTest::newRow("currency") << QStringLiteral("-0,004") << 2 << true << QStringLiteral("R$ 0,00");
    QTest::newRow("rounds away from zero")
        << QStringLiteral("-0,006") << 2 << false << QStringLiteral("-0,01");
}

// The focus leaves by Tab and comes back by Shift+Tab, as a user moves through the filter.
void NumberEditRoundingTest::negativeRoundedToZeroIsWrittenAsZero()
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

    QTest::keyClick(form_->nedFim, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->Text(), AnsiString::fromUnicode(left));
}

QTEST_MAIN(NumberEditRoundingTest)
#include "tst_numberedit_rounding.moc"
