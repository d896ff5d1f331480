// The controls under real key and mouse events, on a window made from its definition.
#include "TTestControlsForm.h"
#include "VclTestEnvironment.h"

#include "rtl/Exception.h"
#include "vcl/TMethod.h"

#include <QApplication>
#include <QClipboard>
#include <QToolTip>
#include <QtTest>

using vcl::Application;

// init() gives each test a new form_ with an empty log and cleanup() frees it, while the
// environment with its recorded messages lasts for the whole run. Tests drive the controls with
// events and then compare the form's log, the control's state and the messages shown.
class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { environment_.start(); }
    void cleanupTestCase() { environment_.stop(); }
    void init();
    void cleanup();

    void radioButtonsOfAParentAreExclusive();
    void radioClickRunsWhenTheButtonBecomesChecked();
    void checkingByCodeLetsTheHandlersFailureReachTheCaller();
    void firstControlInTabOrderHasTheFocusAtFirst();
    void tabFollowsTheTabOrderAndLandsOnTheCheckedButton();
    void keysReachOnKeyPressAsThePlatformNumbersThem_data();
    void keysReachOnKeyPressAsThePlatformNumbersThem();
    void keyPressHandlerReplacesOrDropsTheKey();
    void pasteReachesOnKeyPressOncePerCharacter();
    void silentAbortEndsTheEventQuietly();
    void ordinaryFailureReachesTheErrorHandlerAndTheApplicationGoesOn();
    void exitRunsWhenTheFocusMovesToAnotherControlOfTheForm();
    void focusSentBackByAnExitHandlerRaisesNoExitOnTheControlItWasHeadingTo();
    void maskedEditGivesTheTextAndSelectionThePlatformGives();
    void maskWithoutSavedLiteralsLeavesThemOutOfTheText();
    void dropDownListTakesNoTypedText();
    void hintShowsOnlyWhereShowHintAllowsIt();
    void editsOwnKeyFilterSeesTypedAndPastedKeys();

private:
    void focus(QWidget* control);
    QString focusedName() const;

    VclTestEnvironment environment_;
    TTestControlsForm* form_ = nullptr;
};

void ControlsTest::init()
{
    Application()->CreateForm(form_);
    // Focus and key tests need the form to be the active window, and activation arrives some time
    // after the form is shown.
    QVERIFY(QTest::qWaitForWindowActive(form_));
    // Drops what creation and the first focus may have logged.
    form_->clearEvents();
}

void ControlsTest::cleanup()
{
    Application()->FreeForm(form_);
    form_ = nullptr;
    // Tests compare the whole list of messages, so one left here would fail a later test.
    environment_.messages().clear();
}

// Moves the focus and waits until it has arrived. The log is cleared last, so an exit handler run
// by the control that loses the focus does not show in the test's own comparison.
void ControlsTest::focus(QWidget* control)
{
    control->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), control);
    form_->clearEvents();
}

QString ControlsTest::focusedName() const
{
    const QWidget* focused = QApplication::focusWidget();
    // With no focus at all, the placeholder makes a failed comparison readable and avoids a null
    // pointer.
    return focused ? focused->objectName() : QStringLiteral("(nada)");
}

namespace {
// On the button's circle, which is where a click checks it.
QPoint indicatorOf(const QWidget* radio)
{
    return QPoint(6, radio->height() / 2);
}
} // namespace

void ControlsTest::radioButtonsOfAParentAreExclusive()
{
    QVERIFY(form_->rbtUm->Checked());
    QTest::mouseClick(form_->rbtDois, Qt::LeftButton, {}, indicatorOf(form_->rbtDois));
    QVERIFY(form_->rbtDois->Checked());
    QVERIFY(!form_->rbtUm->Checked());
    // Checking by code must clear the other button just as a click does.
    form_->rbtUm->SetChecked(true);
    QVERIFY(!form_->rbtDois->Checked());
    // the code may leave a group with no button checked
    form_->rbtUm->SetChecked(false);
    QVERIFY(!form_->rbtUm->Checked() && !form_->rbtDois->Checked());
}

void ControlsTest::radioClickRunsWhenTheButtonBecomesChecked()
{
    QTest::mouseClick(form_->rbtDois, Qt::LeftButton, {}, indicatorOf(form_->rbtDois));
    QCOMPARE(form_->events(), QStringList{QStringLiteral("click rbtDois")});
    form_->clearEvents();
    // The button is checked already, so this click changes nothing and OnClick must stay silent.
    QTest::mouseClick(form_->rbtDois, Qt::LeftButton, {}, indicatorOf(form_->rbtDois));
    QCOMPARE(form_->events(), QStringList{});

    // SetChecked() runs OnClick too, but just when it turns an unchecked button on; the repeated
    // call further down logs nothing.
    form_->rbtUm->SetChecked(true);
    QCOMPARE(form_->events(), QStringList{QStringLiteral("click rbtUm")});
    form_->clearEvents();
    form_->rbtUm->SetChecked(true);
    QCOMPARE(form_->events(), QStringList{});

    // an arrow key moves within the group and checks the next button
    focus(form_->rbtUm);
    QTest::keyClick(form_->rbtUm, Qt::Key_Down);
    QVERIFY(form_->rbtDois->Checked());
    QCOMPARE(form_->events(), QStringList{QStringLiteral("click rbtDois")});
}

void ControlsTest::checkingByCodeLetsTheHandlersFailureReachTheCaller()
{
    // btnClick obeys setClickOutcome() while the usual rbtClick just logs, so the button borrows
    // it to have a handler that can fail.
    form_->rbtDois->SetOnClick(vcl::FindMethod(form_, "btnClick"));
    form_->setClickOutcome(TTestControlsForm::ClickOutcome::Fail);
    QVERIFY_THROWS_EXCEPTION(rtl::Exception, form_->rbtDois->SetChecked(true));
    // The button is checked before its handler runs, and the exception does not undo that.
    QVERIFY(form_->rbtDois->Checked());
    // Unchecks rbtDois, so that the next SetChecked(true) is a change again and runs the handler.
    // rbtUm has its own handler, which does not throw.
    form_->rbtUm->SetChecked(true);
    form_->setClickOutcome(TTestControlsForm::ClickOutcome::Abort);
    QVERIFY_THROWS_EXCEPTION(rtl::EAbort, form_->rbtDois->SetChecked(true));
    // The exceptions went to the calling code, so the application's error handler had nothing to
    // show.
    QVERIFY(environment_.messages().messages().isEmpty());
}

void ControlsTest::firstControlInTabOrderHasTheFocusAtFirst()
{
    // cbbPrimeiro is made last, but its tab position is 0
    QTRY_COMPARE(focusedName(), QStringLiteral("cbbPrimeiro"));
}

void ControlsTest::tabFollowsTheTabOrderAndLandsOnTheCheckedButton()
{
    focus(form_->cbbPrimeiro);
    QStringList visited;
    // Five steps make one full round: the group of radio buttons counts as a single stop, and the
    // fifth Tab is back at the combo.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(focusedName());
    }
    QCOMPARE(visited,
             (QStringList{"rbtUm", "edtPrimeiro", "edtSegundo", "edtData", "cbbPrimeiro"}));

    QTest::mouseClick(form_->rbtDois, Qt::LeftButton, {}, indicatorOf(form_->rbtDois));
    // The tab stop moves along with the check mark, which is what makes Tab land on the checked
    // button.
    QVERIFY(form_->rbtDois->TabStop());
    QVERIFY(!form_->rbtUm->TabStop());
    focus(form_->cbbPrimeiro);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("rbtDois"));
    focus(form_->edtPrimeiro);
    // Going backwards must also land on the checked button, not simply on the last or first of the
    // group.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focusedName(), QStringLiteral("rbtDois"));

    // A disabled edit drops out of the round, so Tab goes from edtPrimeiro straight to edtData.
    form_->edtSegundo->SetEnabled(false);
    focus(form_->edtPrimeiro);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("edtData"));
}

void ControlsTest::keysReachOnKeyPressAsThePlatformNumbersThem_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("character");

    QTest::newRow("digit") << int(Qt::Key_5) << "5" << int('5');
    // Where char is signed, 0xED is 237 - 256 = -19. The handler logs int(Key) from a char as
    // well, so the cast here gives the same number on either kind of platform.
    QTest::newRow("accented letter") << int(Qt::Key_Iacute) << "í" << int(char(0xED));
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << 8;
    QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << 13;
    QTest::newRow("escape") << int(Qt::Key_Escape) << "\x1b" << 27;
}

void ControlsTest::keysReachOnKeyPressAsThePlatformNumbersThem()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, character);
    focus(form_->edtPrimeiro);
    // The event is built by hand so that it carries exactly the text of the row along with the key
    // code.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(form_->edtPrimeiro, &press);
    QCOMPARE(form_->events(), QStringList{QStringLiteral("key edtPrimeiro %1").arg(character)});

    // keys that type nothing never reach it
    form_->clearEvents();
    // Left and Delete have no character of their own, so they work in the edit without passing
    // through the handler.
    QTest::keyClick(form_->edtPrimeiro, Qt::Key_Left);
    QTest::keyClick(form_->edtPrimeiro, Qt::Key_Delete);
    QCOMPARE(form_->events(), QStringList{});
}

void ControlsTest::keyPressHandlerReplacesOrDropsTheKey()
{
    focus(form_->edtPrimeiro);
    QTest::keyClicks(form_->edtPrimeiro, QStringLiteral("1-2a"));
    QCOMPARE(form_->edtPrimeiro->Text(), rtl::AnsiString("12b"));
    // The dropped "-" is logged as well, so four keys give four entries though three characters
    // arrive.
    QCOMPARE(form_->events().size(), 4);
    form_->clearEvents();
    QTest::keyClick(form_->edtPrimeiro, Qt::Key_Backspace);
    QCOMPARE(form_->edtPrimeiro->Text(), rtl::AnsiString("12"));
    // Backspace passes through the handler as character 8; the handler leaves it alone and the
    // edit then erases the "b".
    QCOMPARE(form_->events(), QStringList{QStringLiteral("key edtPrimeiro 8")});
}

void ControlsTest::pasteReachesOnKeyPressOncePerCharacter()
{
    focus(form_->edtPrimeiro);
    QApplication::clipboard()->setText(QStringLiteral("12-3x4a"));
    QTest::keyClick(form_->edtPrimeiro, Qt::Key_V, Qt::ControlModifier);
    QStringList expected;
    // The log holds the characters as they came in, before the handler changed them: the final "a"
    // is expected as 97, although "b" ends up in the edit.
    for (const char c : QByteArray("12-3x4a"))
        expected.append(QStringLiteral("key edtPrimeiro %1").arg(int(c)));
    QCOMPARE(form_->events(), expected);
    // "-" dropped, "x" refused by the silent abort, "a" turned into "b"
    QCOMPARE(form_->edtPrimeiro->Text(), rtl::AnsiString("1234b"));
    // The abort on "x" ends that one character and not the paste, as the "4" after it shows, and
    // it brings up no message.
    QVERIFY(environment_.messages().messages().isEmpty());
}

void ControlsTest::silentAbortEndsTheEventQuietly()
{
    focus(form_->edtPrimeiro);
    // "x" raises the silent abort; the "2" after it must still be accepted.
    QTest::keyClicks(form_->edtPrimeiro, QStringLiteral("1x2"));
    QCOMPARE(form_->edtPrimeiro->Text(), rtl::AnsiString("12"));

    form_->setClickOutcome(TTestControlsForm::ClickOutcome::Abort);
    QTest::mouseClick(form_->btnPesquisa, Qt::LeftButton);
    // Proves that the click reached the handler, so the missing message is due to the abort and
    // not to a lost click.
    QCOMPARE(form_->events().last(), QStringLiteral("click btnPesquisa"));
    QVERIFY(environment_.messages().messages().isEmpty());
}

void ControlsTest::ordinaryFailureReachesTheErrorHandlerAndTheApplicationGoesOn()
{
    focus(form_->edtPrimeiro);
    // The handler throws an ordinary exception on "!", which must come out as one error message
    // and put nothing into the edit.
    QTest::keyClick(form_->edtPrimeiro, Qt::Key_Exclam, Qt::NoModifier);
    QCOMPARE(environment_.messages().texts(),
             QStringList{QStringLiteral("Falha de teste no teclado.")});
    QCOMPARE(environment_.messages().messages().first().kind, vcl::MessagePresenter::Kind::Error);
    // The next key works as usual, and the text "7" also shows that the "!" was not inserted.
    QTest::keyClick(form_->edtPrimeiro, Qt::Key_7);
    QCOMPARE(form_->edtPrimeiro->Text(), rtl::AnsiString("7"));

    // Emptied so that the next comparison sees the button's failure alone.
    environment_.messages().clear();
    form_->setClickOutcome(TTestControlsForm::ClickOutcome::Fail);
    QTest::mouseClick(form_->btnPesquisa, Qt::LeftButton);
    QCOMPARE(environment_.messages().texts(),
             QStringList{QStringLiteral("Falha de teste no clique.")});
    form_->setClickOutcome(TTestControlsForm::ClickOutcome::Record);
    form_->clearEvents();
    QTest::mouseClick(form_->btnPesquisa, Qt::LeftButton);
    QCOMPARE(form_->events(), QStringList{QStringLiteral("click btnPesquisa")});

    // A disabled button must not run its handler at all, so the log stays empty.
    form_->btnPesquisa->SetEnabled(false);
    form_->clearEvents();
    QTest::mouseClick(form_->btnPesquisa, Qt::LeftButton);
    QCOMPARE(form_->events(), QStringList{});
}

void ControlsTest::exitRunsWhenTheFocusMovesToAnotherControlOfTheForm()
{
    focus(form_->edtPrimeiro);
    QTest::keyClick(form_->edtPrimeiro, Qt::Key_Tab);
    // The list holds the exit alone: Tab moves the focus and does not reach OnKeyPress.
    QCOMPARE(form_->events(), QStringList{QStringLiteral("exit edtPrimeiro")});

    // another window taking the focus is no exit
    form_->clearEvents();
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    // The focus is back where Tab had put it before the other window took over, and neither the
    // loss nor the return was logged.
    QCOMPARE(focusedName(), QStringLiteral("edtSegundo"));
    QCOMPARE(form_->events(), QStringList{});
}

void ControlsTest::focusSentBackByAnExitHandlerRaisesNoExitOnTheControlItWasHeadingTo()
{
    form_->holdFocusOnExit = true;
    focus(form_->edtPrimeiro);
    // The exit handler sets the focus back to edtPrimeiro and then aborts. edtSegundo, where Tab
    // was heading, must not log an exit of its own; the second Tab repeats this from the same
    // edit.
    QTest::keyClick(form_->edtPrimeiro, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Switched off before the checks, since a failed one returns at once.
    form_->holdFocusOnExit = false;
    QCOMPARE(focusedName(), QStringLiteral("edtPrimeiro"));
    QCOMPARE(form_->events(),
             (QStringList{QStringLiteral("exit edtPrimeiro"), QStringLiteral("exit edtPrimeiro")}));
}

void ControlsTest::maskedEditGivesTheTextAndSelectionThePlatformGives()
{
    vcl::TCustomMaskEdit* edit = form_->edtData;
    // An empty date gives blanks between the saved slashes, ten characters in all, while
    // EditText() shows the prompt character in the same places.
    QCOMPARE(edit->Text(), rtl::AnsiString("  /  /    "));
    QCOMPARE(edit->EditText(), rtl::AnsiString("__/__/____"));
    focus(edit);
    edit->SetSelStart(0);
    // Just digits are typed: after "01" the edit steps over the slash by itself, so "02" lands at
    // positions 3 and 4.
    QTest::keyClicks(edit, QStringLiteral("0102"));
    QCOMPARE(edit->Text(), rtl::AnsiString("01/02/    "));
    QTest::keyClicks(edit, QStringLiteral("2020"));
    QCOMPARE(edit->Text(), rtl::AnsiString("01/02/2020"));
    // Positions count from 0 and include the slashes: in "01/02/2020" two characters from 3 on are
    // "02".
    edit->SetSelStart(3);
    edit->SetSelLength(2);
    QCOMPARE(edit->SelStart(), 3);
    QCOMPARE(edit->SelLength(), 2);
    QCOMPARE(edit->SelText(), rtl::AnsiString("02"));
    // Setting the start drops the selection made before, so the length falls back to 0.
    edit->SetSelStart(6);
    QCOMPARE(edit->SelLength(), 0);
    QCOMPARE(edit->SelStart(), 6);
    edit->SetText(rtl::AnsiString("31/12/1999"));
    QCOMPARE(edit->EditText(), rtl::AnsiString("31/12/1999"));
}

void ControlsTest::maskWithoutSavedLiteralsLeavesThemOutOfTheText()
{
    vcl::TCustomMaskEdit edit;
    // The middle field "0" of the mask keeps the literals out of Text(). The ten places less two
    // slashes leave the eight blanks checked next.
    edit.SetEditMask(rtl::AnsiString("!99/99/9999;0;_"));
    QCOMPARE(edit.Text(), rtl::AnsiString("        "));
    // The text goes in without slashes as well, and EditText() shows them put back in place.
    edit.SetText(rtl::AnsiString("01022020"));
    QCOMPARE(edit.EditText(), rtl::AnsiString("01/02/2020"));
    QCOMPARE(edit.Text(), rtl::AnsiString("01022020"));
}

void ControlsTest::dropDownListTakesNoTypedText()
{
    vcl::TComboBox* combo = form_->cbbPrimeiro;
    QCOMPARE(combo->ItemIndex(), -1);
    focus(combo);
    // None of these letters may select an item or enter the text, so the index stays at -1.
    QTest::keyClicks(combo, QStringLiteral("xyz"));
    QCOMPARE(combo->ItemIndex(), -1);
    QCOMPARE(combo->Text(), rtl::AnsiString());
    // Down goes from no selection to the first item. As a user action it runs OnChange, unlike
    // SetItemIndex() further down.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->ItemIndex(), 0);
    QCOMPARE(form_->events(), QStringList{QStringLiteral("change cbbPrimeiro")});
    form_->clearEvents();
    combo->SetItemIndex(1);
    QCOMPARE(combo->Text(), rtl::AnsiString("Baixadas"));
    QCOMPARE(form_->events(), QStringList{});
}

void ControlsTest::hintShowsOnlyWhereShowHintAllowsIt()
{
    vcl::TSpeedButton* button = form_->btnPesquisa;
    // Sends the tooltip request directly, which spares the test from hovering over the button and
    // waiting for Qt's delay.
    const auto askForTheHint = [button] {
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(button, &help);
    };
    QCOMPARE(button->Hint(), rtl::AnsiString("Pesquisar"));
    QVERIFY(!button->ShowHint()); // from its parents, none of which shows hints
    askForTheHint();
    QVERIFY(!QToolTip::isVisible());

    // The button follows its parent's setting, so turning hints on for the group is enough.
    form_->grbEdicao->SetShowHint(true);
    QVERIFY(button->ShowHint());
    askForTheHint();
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Pesquisar"));
    // The tip has to be gone before the last check, or it would be taken for a new one; hiding may
    // take a moment, hence the wait.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());

    // Cuts the button loose from its parent, so its own setting counts although the group still
    // shows hints.
    button->SetParentShowHint(false);
    button->SetShowHint(false);
    askForTheHint();
    QVERIFY(!QToolTip::isVisible());
}

namespace {
// An edit that filters its keys itself, as a number or date edit does.
class UpperCaseEdit : public vcl::TCustomMaskEdit {
protected:
    // Turns the key into upper case before passing it to the base class, so 'a' (97) goes on as
    // 'A' (65). The order matters: the base class runs OnKeyPress, which would otherwise see the
    // key unfiltered.
    void KeyPress(char& Key) override
    {
        Key = static_cast<char>(QChar::toUpper(static_cast<char16_t>(Key)));
        TCustomMaskEdit::KeyPress(Key);
    }
};
} // namespace

void ControlsTest::editsOwnKeyFilterSeesTypedAndPastedKeys()
{
    auto* edit = new UpperCaseEdit;
    // The group box becomes the owner, so the edit is freed along with the form.
    edit->setParent(form_->grbEdicao);
    edit->SetOnKeyPress(vcl::FindMethod(form_, "edtKeyPress"));
    // The handler logs the sender's object name, so it has to be set before the first key.
    edit->setObjectName(QStringLiteral("edtMaiusculas"));
    // A child added to a parent that is visible already stays hidden until it is shown, and a
    // hidden edit cannot take the focus.
    edit->show();
    focus(edit);
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QApplication::clipboard()->setText(QStringLiteral("c-d"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // The "-" is dropped by the form's handler, while the "a" escapes its change to "b" because it
    // arrives there as "A".
    QCOMPARE(edit->Text(), rtl::AnsiString("ABCD"));
    // OnKeyPress sees the key as the edit's own filter left it
    QCOMPARE(form_->events().first(), QStringLiteral("key edtMaiusculas %1").arg(int('A')));
    // Two typed keys and three pasted characters, the dropped "-" included.
    QCOMPARE(form_->events().size(), 5);
}

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
