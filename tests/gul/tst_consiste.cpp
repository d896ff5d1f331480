/*
 * Checks the Consiste helpers: the test for a blank edit, the filter for keys typed into a number
 * edit, the switch for a container's children and the error message that can end an operation. A
 * refused key and an ended operation both arrive as rtl::EAbort, which the tests turn into a bool
 * to compare. One environment serves all tests: it is started before the first and stopped after
 * the last, and its recorded messages are cleared in between.
 */
#include "GulTestEnvironment.h"

#include "gul/Consiste.h"
#include "rtl/Exception.h"
#include "vcl/TGroupBox.h"
#include "vcl/TPanel.h"
#include "vcl/TRadioButton.h"

#include <QTest>

using rtl::AnsiString;

namespace {

// Whether the edit would take the key: MaxNumber drops a key by raising the silent abort.
bool keyTaken(const QByteArray& text, int intDigits, int decDigits, const QByteArray& key,
              int selStart, int selLength)
{
    // Only EAbort counts as a refusal; another exception leaves the function and fails the test.
    try {
        // std::string carries its length along, which a C string would lose for the row whose key
        // is a single null character.
        Consiste::MaxNumber(AnsiString(text.toStdString()), intDigits, decDigits,
                            AnsiString(key.toStdString()), selStart, selLength);
        return true;
    } catch (const rtl::EAbort&) {
        return false;
    }
}

// Reads the control's own setting. isEnabled() would also give false when just a parent is
// disabled, and the two must be told apart below.
bool ownEnabled(const QObject* control)
{
    return control->property("Enabled").toBool();
}

} // namespace

class tst_Consiste : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { environment_.start(); }
    void cleanupTestCase() { environment_.stop(); }
    // QtTest calls this before each data row as well, so a count of messages concerns one row
    // alone.
    void init() { environment_.messages().clear(); }

    void emptyString_data();
    void emptyString();
    void maxNumber_data();
    void maxNumber();
    void setChildEnabledReachesOnlyDirectChildren();
    void mensErroShowsAndEndsTheOperationOnlyWhenAsked_data();
    void mensErroShowsAndEndsTheOperationOnlyWhenAsked();

private:
    GulTestEnvironment environment_;
};

// Text is empty when it has no characters, only blanks, or the full ten-character shape of a date
// with slashes at the third and sixth place and just blanks or underscores elsewhere. Underscores
// outside that shape count as content: "__" and "__/__" are not empty, because code lists are
// written with underscores too.
void tst_Consiste::emptyString_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("empty");

    QTest::newRow("empty text") << QByteArray() << true;
    QTest::newRow("date edit left blank") << QByteArray("  /  /    ") << true;
    QTest::newRow("date edit with its blank character") << QByteArray("__/__/____") << true;
    QTest::newRow("blanks and marks mixed") << QByteArray("_ /  /__  ") << true;
    QTest::newRow("blanks only") << QByteArray("   ") << true;
    QTest::newRow("one blank") << QByteArray(" ") << true;
    QTest::newRow("day typed") << QByteArray("01/  /    ") << false;
    QTest::newRow("year typed") << QByteArray("  /  /2024") << false;
    QTest::newRow("one digit among the marks") << QByteArray("__/_3/____") << false;
    QTest::newRow("whole date") << QByteArray("31/12/2024") << false;
    QTest::newRow("code list") << QByteArray("_01_") << false;
    QTest::newRow("code list of an empty code") << QByteArray("__") << false;
    QTest::newRow("marks outside the date's shape") << QByteArray("__/__") << false;
    QTest::newRow("word") << QByteArray("Todas") << false;
    QTest::newRow("another separator") << QByteArray("  -  -    ") << false;
}

void tst_Consiste::emptyString()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, empty);
    QCOMPARE(Consiste::EmptyString(AnsiString(text.toStdString())), empty);
}

// A printable key is judged by the text it would produce: the selection is taken out, the key put
// in, and the digits on each side of the comma counted against intDigits and decDigits. The
// columns selStart and selLength count characters from 0, as an edit does.
void tst_Consiste::maxNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("intDigits");
    QTest::addColumn<int>("decDigits");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<bool>("taken");

    // The screen's value edits: 10 digits before the separator, 2 after.
    QTest::newRow("first digit") << QByteArray() << 10 << 2 << QByteArray("5") << 0 << 0 << true;
    QTest::newRow("tenth digit") << QByteArray("123456789") << 10 << 2 << QByteArray("0") << 9 << 0
                                 << true;
    QTest::newRow("eleventh digit")
        << QByteArray("1234567890") << 10 << 2 << QByteArray("1") << 10 << 0 << false;
    // The place of the new digit does not matter, only the resulting count of eleven.
    QTest::newRow("eleventh digit in front")
        << QByteArray("1234567890") << 10 << 2 << QByteArray("1") << 0 << 0 << false;
    // All ten digits are selected, so the result is just "1".
    QTest::newRow("digit replacing the whole selection")
        << QByteArray("1234567890") << 10 << 2 << QByteArray("1") << 0 << 10 << true;
    QTest::newRow("digit replacing one digit")
        << QByteArray("1234567890") << 10 << 2 << QByteArray("9") << 5 << 1 << true;
    QTest::newRow("digit before the separator of a full number")
        << QByteArray("1234567890,12") << 10 << 2 << QByteArray("1") << 0 << 0 << false;
    // The comma itself is selected, so typing 5 gives 1234567890512: thirteen digits in front of a
    // comma that is gone, against a limit of ten.
    QTest::newRow("selection over the separator joins the parts")
        << QByteArray("1234567890,12") << 10 << 2 << QByteArray("5") << 10 << 1 << false;
    QTest::newRow("second decimal")
        << QByteArray("12,3") << 10 << 2 << QByteArray("4") << 4 << 0 << true;
    QTest::newRow("third decimal")
        << QByteArray("12,34") << 10 << 2 << QByteArray("5") << 5 << 0 << false;
    // Position 4 is the digit 4, so the result is "12,39" and still has two decimals.
    QTest::newRow("decimal replacing a selected decimal")
        << QByteArray("12,34") << 10 << 2 << QByteArray("9") << 4 << 1 << true;
    QTest::newRow("digit before the separator of full decimals")
        << QByteArray("12,34") << 10 << 2 << QByteArray("7") << 0 << 0 << true;
    QTest::newRow("separator") << QByteArray("12") << 10 << 2 << QByteArray(",") << 2 << 0 << true;
    QTest::newRow("separator first")
        << QByteArray() << 10 << 2 << QByteArray(",") << 0 << 0 << true;
    QTest::newRow("separator after ten digits")
        << QByteArray("1234567890") << 10 << 2 << QByteArray(",") << 10 << 0 << true;
    // A comma after the second digit turns 12345 into "12,345", so a separator can break the limit
    // on decimals as well.
    QTest::newRow("separator leaving three decimals")
        << QByteArray("12345") << 10 << 2 << QByteArray(",") << 2 << 0 << false;
    QTest::newRow("second separator")
        << QByteArray("12,3") << 10 << 2 << QByteArray(",") << 1 << 0 << false;
    // The old comma is in the selection and leaves with it, so the result has one again.
    QTest::newRow("separator replacing the separator")
        << QByteArray("12,34") << 10 << 2 << QByteArray(",") << 2 << 1 << true;
    QTest::newRow("separator with no decimals allowed")
        << QByteArray("12") << 10 << 0 << QByteArray(",") << 2 << 0 << false;
    QTest::newRow("minus sign") << QByteArray("12") << 10 << 2 << QByteArray("-") << 0 << 0
                                << false;
    QTest::newRow("point") << QByteArray("12") << 10 << 2 << QByteArray(".") << 2 << 0 << false;
    QTest::newRow("letter") << QByteArray("12") << 10 << 2 << QByteArray("a") << 2 << 0 << false;
    QTest::newRow("blank") << QByteArray("12") << 10 << 2 << QByteArray(" ") << 2 << 0 << false;
    QTest::newRow("plus sign") << QByteArray() << 10 << 2 << QByteArray("+") << 0 << 0 << false;
    // One byte, 231, which reads as -25 in a signed char. It must not pass as a control character
    // just for being below 32.
    QTest::newRow("accented letter")
        << QByteArray() << 10 << 2 << QByteArray("\xE7") << 0 << 0 << false;
    // This row and those down to cut hold control characters. They insert nothing, so they pass
    // whatever the text holds; without that, a full edit would refuse the backspace needed to
    // shorten it.
    QTest::newRow("null character, a key already refused")
        << QByteArray("1234567890,12") << 10 << 2 << QByteArray(1, '\0') << 13 << 0 << true;
    QTest::newRow("backspace on a full number")
        << QByteArray("1234567890,12") << 10 << 2 << QByteArray("\x08") << 13 << 0 << true;
    QTest::newRow("enter") << QByteArray("1234567890,12") << 10 << 2 << QByteArray("\x0D") << 0 << 0
                           << true;
    QTest::newRow("escape") << QByteArray("1") << 10 << 2 << QByteArray("\x1B") << 0 << 0 << true;
    QTest::newRow("copy") << QByteArray("1") << 10 << 2 << QByteArray("\x03") << 0 << 1 << true;
    QTest::newRow("paste") << QByteArray("1") << 10 << 2 << QByteArray("\x16") << 0 << 0 << true;
    QTest::newRow("cut") << QByteArray("1") << 10 << 2 << QByteArray("\x18") << 0 << 1 << true;
    // Points already in the text are skipped in the count: eleven characters but nine digits, so a
    // tenth fits. A typed point is refused all the same, as the earlier row shows.
    QTest::newRow("grouping of the edit's own text does not count")
        << QByteArray("123.456.789") << 10 << 2 << QByteArray("0") << 11 << 0 << true;
    QTest::newRow("grouped number already full")
        << QByteArray("1.234.567.890") << 10 << 2 << QByteArray("1") << 13 << 0 << false;
    // A minus sign in front of the text is accepted though it cannot be typed. The result "-12,50"
    // has two digits before the comma and two after.
    QTest::newRow("digit after a sign the program set")
        << QByteArray("-12,5") << 10 << 2 << QByteArray("0") << 5 << 0 << true;
    // The result would be "5-12", with the sign no longer in front.
    QTest::newRow("digit in front of the sign")
        << QByteArray("-12") << 10 << 2 << QByteArray("5") << 0 << 0 << false;
    // The length is cut to the one character left after position 1, so the result is "13".
    QTest::newRow("selection past the end stops there")
        << QByteArray("12") << 10 << 2 << QByteArray("3") << 1 << 99 << true;
    // Start 50 is brought back to the end of the nine digits, which makes this the tenth.
    QTest::newRow("selection start past the end appends")
        << QByteArray("123456789") << 10 << 2 << QByteArray("3") << 50 << 0 << true;
    // Start and length both count as 0, so nothing is replaced and the eleventh digit is refused.
    QTest::newRow("negative selection counts from the start")
        << QByteArray("1234567890") << 10 << 2 << QByteArray("3") << -4 << -1 << false;
}

void tst_Consiste::maxNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(int, intDigits);
    QFETCH(int, decDigits);
    QFETCH(QByteArray, key);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(bool, taken);
    QCOMPARE(keyTaken(text, intDigits, decDigits, key, selStart, selLength), taken);
}

void tst_Consiste::setChildEnabledReachesOnlyDirectChildren()
{
    // The window on the stack owns the controls through their parents and deletes them with
    // itself. The button named inner sits in the panel, one level below the group's direct
    // children.
    QWidget window;
    auto* group = new vcl::TGroupBox(&window);
    auto* todas = new vcl::TRadioButton(group);
    auto* lista = new vcl::TRadioButton(group);
    auto* panel = new vcl::TPanel(group);
    auto* inner = new vcl::TRadioButton(panel);

    Consiste::SetChildEnabled(group, false);
    QVERIFY(!ownEnabled(todas));
    QVERIFY(!ownEnabled(lista));
    QVERIFY(!ownEnabled(panel));
    QVERIFY2(ownEnabled(group), "the container keeps its own state");
    // Only the panel was switched off, so inner keeps its own setting at true while isEnabled(),
    // which takes parents into account, gives false.
    QVERIFY2(ownEnabled(inner), "a control further down keeps its own setting");
    QVERIFY2(!inner->isEnabled(), "it follows its disabled parent");

    // With the group switched off first, the call shows that enabling the children does not enable
    // their container.
    group->setProperty("Enabled", false);
    Consiste::SetChildEnabled(group, true);
    QVERIFY(ownEnabled(todas));
    QVERIFY(ownEnabled(lista));
    QVERIFY(ownEnabled(panel));
    QVERIFY(!ownEnabled(group));
}

void tst_Consiste::mensErroShowsAndEndsTheOperationOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("abort");
    QTest::newRow("ends the operation") << true;
    QTest::newRow("returns") << false;
}

void tst_Consiste::mensErroShowsAndEndsTheOperationOnlyWhenAsked()
{
    QFETCH(bool, abort);
    const AnsiString text = AnsiString::fromUtf8("Empresa não cadastrada");
    bool aborted = false;
    // The message must be recorded in both rows. With abort true the exception follows it and is
    // caught here, so the checks below run either way.
    try {
        Consiste::MensErro(text, abort);
    } catch (const rtl::EAbort&) {
        aborted = true;
    }
    QCOMPARE(aborted, abort);
    const auto& shown = environment_.messages().messages();
    // Checked first because front() on an empty list is undefined; a failing QCOMPARE leaves the
    // test before that.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.front().kind, vcl::MessagePresenter::Kind::Error);
    QCOMPARE(shown.front().text, QStringLiteral("Empresa não cadastrada"));
}

// The tests create widgets, which need the full application object that this macro sets up.
QTEST_MAIN(tst_Consiste)
#include "tst_consiste.moc"
