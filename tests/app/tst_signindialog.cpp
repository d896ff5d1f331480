/*
 * Tests the sign-in dialog against operators kept in a SQLite test database. A test builds an
 * authenticator on the database's connection, opens the dialog over it, sends keys to whatever has
 * the focus, then reads the dialog, the Gulvira session and the OPERADOR table. Enter returns only
 * once the password check and a possible wait are over, so results are read right after it; what
 * must happen meanwhile comes from the whileChecking callback or a timer. The database, the two
 * passwords and the session outlive a single test, so init() resets the session and the failure
 * counters.
 */
#include "SqliteTestDatabase.h"
#include "TestPasswords.h"

#include "OperatorAuthenticator.h"
#include "SignInDialog.h"

#include "gul/Gulvira.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

// The sign-in dialog driven by keys, as a person types, over a real SQLite file.
class tst_SignInDialog : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds these private slots by name: initTestCase() runs once, init() before every
    // test function and again for every data row, and a slot ending in _data fills the rows of the
    // test it is named after.
    void initTestCase();
    void init();

    void anOperatorWithOneBranchSignsInWithEnter();
    void anOperatorWithSeveralBranchesChoosesOne();
    void refusedSignInsTellTheSame_data();
    void refusedSignInsTellTheSame();
    void editingTheOperatorForgetsTheBranches();
    void escapeCancels();
    void theHostsWorkRunsWhileThePasswordIsHashed_data();
    void theHostsWorkRunsWhileThePasswordIsHashed();
    void leavingDuringTheCheckSignsNobodyIn_data();
    void leavingDuringTheCheckSignsNobodyIn();
    void theWaitAfterWrongPasswordsCountsDownAndTakesNoNewTry();
    void aTryWaitsForItsTurnBeforeItsCheck();
    void leavingDuringTheWaitLeavesAtOnceWithTheFailureCounted_data();
    void leavingDuringTheWaitLeavesAtOnceWithTheFailureCounted();
    void theLabelsAndButtonsArePortuguese();

private:
    // Borrowed pointers to the dialog's own children, good only while that dialog lives. partsOf()
    // fills them by position, so the order of the members here and the order of the lookups there
    // must change together.
    struct Parts {
        QLineEdit* operatorEdit;
        QLineEdit* passwordEdit;
        QComboBox* branchCombo;
        QLabel* message;
    };
    static Parts partsOf(const SignInDialog& dialog);
    static void show(SignInDialog& dialog);
    static void typeIntoFocus(const QString& text);
    static void pressInFocus(Qt::Key key);
    int failuresOf(const QString& code) const;
    void setFailures(const QString& code, int failures);

    testsupport::SqliteTestDatabase sqlite_;
    // Made anew for each run of the program and kept here because the database gets only what
    // storeHash() makes of them, while the tests have to type the plain text.
    QString anaPassword_;
    QString joaoPassword_;
};

// A failed check here makes Qt Test skip the test functions, which could not sign in without the
// stored hashes.
void tst_SignInDialog::initTestCase()
{
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
    anaPassword_ = testpasswords::generate();
    joaoPassword_ = testpasswords::generate();
    QVERIFY(testpasswords::storeHash(sqlite_.database(), QStringLiteral("ANA"), anaPassword_));
    QVERIFY(testpasswords::storeHash(sqlite_.database(), QStringLiteral("JOAO"), joaoPassword_));
}

void tst_SignInDialog::init()
{
    // The session is reached through static functions, not through the dialog, so an operator
    // signed in by one test would still be there in the next and break its checks for an empty
    // Operador().
    Gulvira::SignOut();
    setFailures(QStringLiteral("ANA"), 0);
    setFailures(QStringLiteral("JOAO"), 0);
}

// Gives -1 when the query fails or no row has the code, a value no real count equals, so the
// caller's comparison fails. QVERIFY cannot be used here: it leaves the function with a plain
// return, which a function giving an int does not allow.
int tst_SignInDialog::failuresOf(const QString& code) const
{
    QSqlQuery query(sqlite_.database());
    query.prepare(QStringLiteral("SELECT NRFALHASENHA FROM OPERADOR WHERE CDOPERADOR = ?"));
    query.addBindValue(code);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toInt();
}

// Clears NRLIBERASENHA along with setting the count, because a time still ahead in that column
// makes the next try wait before its check. A failed QVERIFY2 ends only this helper, not the test
// that called it; a code with no row updates nothing and still passes.
void tst_SignInDialog::setFailures(const QString& code, int failures)
{
    QSqlQuery query(sqlite_.database());
    query.prepare(QStringLiteral(
        "UPDATE OPERADOR SET NRFALHASENHA = ?, NRLIBERASENHA = NULL WHERE CDOPERADOR = ?"));
    query.addBindValue(failures);
    query.addBindValue(code);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

// Finds the children by object name. A renamed child gives a null pointer here, which the tests
// then use unchecked.
tst_SignInDialog::Parts tst_SignInDialog::partsOf(const SignInDialog& dialog)
{
    return Parts{dialog.findChild<QLineEdit*>(QStringLiteral("edtOperador")),
                 dialog.findChild<QLineEdit*>(QStringLiteral("edtSenha")),
                 dialog.findChild<QComboBox*>(QStringLiteral("cmbFilial")),
                 dialog.findChild<QLabel*>(QStringLiteral("lblMensagem"))};
}

void tst_SignInDialog::show(SignInDialog& dialog)
{
    dialog.show();
    // Focus belongs to the active window: without this, focusWidget() could be null or in another
    // window, and the typing helpers would have nowhere to send their keys. The dialog is opened
    // with show(), not exec(), so control comes back to the test.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

// Sends the keys to the widget that really has the focus rather than to a named field, so a wrong
// tab order or a focus left behind shows up as a failed test.
void tst_SignInDialog::typeIntoFocus(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClicks(focus, text);
}

void tst_SignInDialog::pressInFocus(Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key);
}

void tst_SignInDialog::anOperatorWithOneBranchSignsInWithEnter()
{
    const OperatorAuthenticator authenticator(sqlite_.connectionName());
    SignInDialog dialog(authenticator, QString(), QStringLiteral("0001"));
    show(dialog);
    const Parts parts = partsOf(dialog);
    QCOMPARE(QApplication::focusWidget(), parts.operatorEdit);
    // Branches are offered only after a password has been accepted, so the combo starts disabled.
    QVERIFY(!parts.branchCombo->isEnabled());

    // Typed in lower case on purpose: the session must end up with "JOAO".
    typeIntoFocus(QStringLiteral("joao"));
    pressInFocus(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), parts.passwordEdit);
    typeIntoFocus(joaoPassword_);
    QVERIFY(parts.passwordEdit->displayText() != joaoPassword_);
    // One Enter is enough here. With a single branch there is nothing to choose, so the same key
    // press checks the password, signs in and closes the dialog.
    pressInFocus(Qt::Key_Return);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(Gulvira::Operador().toUnicode(), QStringLiteral("JOAO"));
    // The dialog was given "0001" as its branch, yet the session gets "0002": the branch passed in
    // does not override the one the operator has.
    QCOMPARE(Gulvira::FiliProc().toUnicode(), QStringLiteral("0002"));
    QVERIFY(Gulvira::ModuFili());
    QVERIFY(parts.passwordEdit->text().isEmpty());
}

void tst_SignInDialog::anOperatorWithSeveralBranchesChoosesOne()
{
    const OperatorAuthenticator authenticator(sqlite_.connectionName());
    SignInDialog dialog(authenticator, QStringLiteral("ANA"), QStringLiteral("0003"));
    show(dialog);
    const Parts parts = partsOf(dialog);
    QCOMPARE(parts.operatorEdit->text(), QStringLiteral("ANA"));
    QCOMPARE(QApplication::focusWidget(), parts.passwordEdit);

    typeIntoFocus(anaPassword_);
    // The first Enter only proves the password. The dialog stays open with nobody signed in, fills
    // the combo and moves the focus to it; the second Enter, on the chosen branch, signs in.
    pressInFocus(Qt::Key_Enter);
    QVERIFY(dialog.isVisible());
    QCOMPARE(Gulvira::Operador().toUnicode(), QString());
    QVERIFY(parts.branchCombo->isEnabled());
    QCOMPARE(QApplication::focusWidget(), parts.branchCombo);
    QCOMPARE(parts.branchCombo->count(), 3);
    // "0003" comes from the constructor's third argument, which preselects a branch when the
    // operator has it. It is not the first entry, so the check cannot pass by default.
    QCOMPARE(parts.branchCombo->currentData().toString(), QStringLiteral("0003"));
    QCOMPARE(parts.branchCombo->currentText(), QStringLiteral("0003 - Filial Florianópolis"));
    QCOMPARE(parts.message->text(), QStringLiteral("Escolha a filial e pressione Entrar."));

    // Up moves one entry back, from "0003" to "0002", so the branch that reaches the session is
    // the chosen one and not the preselected one.
    pressInFocus(Qt::Key_Up);
    QCOMPARE(parts.branchCombo->currentData().toString(), QStringLiteral("0002"));
    pressInFocus(Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Gulvira::Operador().toUnicode(), QStringLiteral("ANA"));
    QCOMPARE(Gulvira::FiliProc().toUnicode(), QStringLiteral("0002"));
    QVERIFY(!Gulvira::ModuFili());
}

// The second row types ANA's real password under a code that does not exist. Both rows must give
// the same text, so the message does not tell which codes exist.
void tst_SignInDialog::refusedSignInsTellTheSame_data()
{
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<bool>("rightPassword");

    QTest::newRow("wrong password") << "ANA" << false;
    QTest::newRow("unknown operator") << "NINGUEM" << true;
}

void tst_SignInDialog::refusedSignInsTellTheSame()
{
    QFETCH(QString, operatorCode);
    QFETCH(bool, rightPassword);

    const OperatorAuthenticator authenticator(sqlite_.connectionName());
    SignInDialog dialog(authenticator, QString(), QString());
    show(dialog);
    const Parts parts = partsOf(dialog);
    typeIntoFocus(operatorCode);
    pressInFocus(Qt::Key_Tab);
    // A freshly generated password stands for the wrong one, as it will not match the stored hash.
    typeIntoFocus(rightPassword ? anaPassword_ : testpasswords::generate());
    pressInFocus(Qt::Key_Return);

    QVERIFY(dialog.isVisible());
    QCOMPARE(parts.message->text(), QStringLiteral("Operador ou senha inválidos."));
    QVERIFY(parts.passwordEdit->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), parts.passwordEdit);
    QVERIFY(!parts.branchCombo->isEnabled());
    QCOMPARE(parts.branchCombo->count(), 0);
    QCOMPARE(Gulvira::Operador().toUnicode(), QString());

    // The person tries again in the same dialog.
    parts.operatorEdit->selectAll();
    // The old code is selected whole, so the first key typed replaces it: "NINGUEM" becomes
    // "JOAO", not "NINGUEMJOAO".
    parts.operatorEdit->setFocus();
    typeIntoFocus(QStringLiteral("JOAO"));
    pressInFocus(Qt::Key_Tab);
    typeIntoFocus(joaoPassword_);
    pressInFocus(Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Gulvira::Operador().toUnicode(), QStringLiteral("JOAO"));
}

void tst_SignInDialog::editingTheOperatorForgetsTheBranches()
{
    const OperatorAuthenticator authenticator(sqlite_.connectionName());
    SignInDialog dialog(authenticator, QStringLiteral("ANA"), QString());
    show(dialog);
    const Parts parts = partsOf(dialog);
    typeIntoFocus(anaPassword_);
    pressInFocus(Qt::Key_Return);
    QCOMPARE(parts.branchCombo->count(), 3);
    // With no branch passed in, the first entry is the one selected.
    QCOMPARE(parts.branchCombo->currentData().toString(), QStringLiteral("0001"));

    parts.operatorEdit->setFocus();
    // End drops a possible selection and puts the cursor last, so the "X" is appended and gives
    // "ANAX" instead of replacing the code.
    QTest::keyClick(parts.operatorEdit, Qt::Key_End);
    typeIntoFocus(QStringLiteral("X"));
    QVERIFY(!parts.branchCombo->isEnabled());
    QCOMPARE(parts.branchCombo->count(), 0);
    QCOMPARE(parts.message->text(), QString());
    // Sent straight to the password field, since the focus is still in the operator field. Had the
    // dialog kept ANA's accepted check, this Enter would sign her in; it must start a new check,
    // for "ANAX", and refuse it.
    QTest::keyClick(parts.passwordEdit, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(parts.message->text(), QStringLiteral("Operador ou senha inválidos."));
    QCOMPARE(Gulvira::Operador().toUnicode(), QString());
}

void tst_SignInDialog::escapeCancels()
{
    const OperatorAuthenticator authenticator(sqlite_.connectionName());
    SignInDialog dialog(authenticator, QStringLiteral("JOAO"), QString());
    show(dialog);
    typeIntoFocus(joaoPassword_);
    // The right password is typed but Enter is never pressed, so leaving must not submit it.
    pressInFocus(Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(Gulvira::Operador().toUnicode(), QString());
}

void tst_SignInDialog::theHostsWorkRunsWhileThePasswordIsHashed_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::newRow("wrong password") << false;
    QTest::newRow("right password") << true;
}

void tst_SignInDialog::theHostsWorkRunsWhileThePasswordIsHashed()
{
    QFETCH(bool, rightPassword);
    const OperatorAuthenticator authenticator(sqlite_.connectionName());
    SignInDialog dialog(authenticator, QStringLiteral("JOAO"), QString());
    int calls = 0;
    // Both flags start at the value that fails the test, so a callback that is never called cannot
    // pass unnoticed.
    bool signedInMeanwhile = true;
    bool typingTaken = true;
    dialog.setWhileChecking([&] {
        ++calls;
        signedInMeanwhile = !Gulvira::Operador().isEmpty();
        // The fields must be read-only during the check, or the text could change under the
        // password being hashed. The last check of the test makes sure that this is undone.
        typingTaken = !partsOf(dialog).passwordEdit->isReadOnly();
    });
    show(dialog);
    typeIntoFocus(rightPassword ? joaoPassword_ : testpasswords::generate());
    pressInFocus(Qt::Key_Return);

    QCOMPARE(calls, 1);
    QVERIFY(!signedInMeanwhile);
    QVERIFY(!typingTaken);
    // A refused try leaves result() at QDialog's initial 0, which equals Rejected, the same as a
    // cancelled dialog. The visibility check on the next line tells the two apart.
    QCOMPARE(dialog.result(), int(rightPassword ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(dialog.isVisible(), !rightPassword);
    QCOMPARE(Gulvira::Operador().toUnicode(), rightPassword ? QStringLiteral("JOAO") : QString());
    QCOMPARE(partsOf(dialog).message->text(),
             rightPassword ? QString() : QStringLiteral("Operador ou senha inválidos."));
    QVERIFY(!partsOf(dialog).passwordEdit->isReadOnly());
}

// The wrong password is tried with Esc as well, because leaving during the check must not count a
// failure even when the password would have been refused.
void tst_SignInDialog::leavingDuringTheCheckSignsNobodyIn_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("rightPassword");
    QTest::newRow("Esc while waiting, right password") << "escape" << true;
    QTest::newRow("Esc while waiting, wrong password") << "escape" << false;
    QTest::newRow("Cancelar at once") << "cancel" << true;
    QTest::newRow("window closed while waiting") << "close" << true;
}

void tst_SignInDialog::leavingDuringTheCheckSignsNobodyIn()
{
    QFETCH(QString, how);
    QFETCH(bool, rightPassword);
    QVERIFY(testpasswords::run(
        sqlite_.database(),
        QStringLiteral("UPDATE OPERADOR SET NRFALHASENHA = 0, NRLIBERASENHA = NULL")));
    const OperatorAuthenticator authenticator(sqlite_.connectionName());
    SignInDialog dialog(authenticator, QStringLiteral("JOAO"), QString());
    // The callback runs inside the Enter key press below. The click on Cancelar happens within the
    // callback itself, while the zero timers fire only after it has returned and the dialog is
    // processing events, so both moments of leaving are covered.
    dialog.setWhileChecking([&] {
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("btnCancelar"));
        if (how == u"cancel")
            QTest::mouseClick(cancel, Qt::LeftButton);
        else if (how == u"escape") // comes while the dialog waits for the hashing
            QTimer::singleShot(0, &dialog, [] { pressInFocus(Qt::Key_Escape); });
        else
            QTimer::singleShot(0, &dialog, &QWidget::close);
    });
    show(dialog);
    typeIntoFocus(rightPassword ? joaoPassword_ : testpasswords::generate());
    pressInFocus(Qt::Key_Return);

    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(Gulvira::Operador().toUnicode(), QString());
    QCOMPARE(partsOf(dialog).message->text(), QString());
    // Read from the table and not from the dialog: an abandoned check leaves the count at 0,
    // unlike leaving during the wait that follows a refusal, which keeps the failure counted.
    QSqlQuery failures(sqlite_.database());
    QVERIFY(failures.exec(
        QStringLiteral("SELECT NRFALHASENHA FROM OPERADOR WHERE CDOPERADOR = 'JOAO'")));
    QVERIFY(failures.next());
    QCOMPARE(failures.value(0).toInt(), 0);
}

// Two wrong passwords before make the third wait 2 s: a real wait, short enough for a test.
void tst_SignInDialog::theWaitAfterWrongPasswordsCountsDownAndTakesNoNewTry()
{
    setFailures(QStringLiteral("JOAO"), 2);
    const OperatorAuthenticator authenticator(sqlite_.connectionName());
    SignInDialog dialog(authenticator, QStringLiteral("JOAO"), QString());
    int checks = 0;
    dialog.setWhileChecking([&] { ++checks; });
    const Parts parts = partsOf(dialog);
    // A timer of the test's own fires through the wait: it samples what the dialog shows and,
    // once the countdown shows, presses Enter.
    // The fields are greyed meanwhile, so a key typed then visibly goes nowhere.
    QStringList shown;
    bool greyedMeanwhile = true;
    bool enterPressed = false;
    QTimer sampler;
    sampler.setInterval(20);
    // The timer can fire because the dialog keeps processing events while Enter is being handled.
    // A tick each 20 ms is far finer than the one-second steps of the countdown, and repeated
    // texts are dropped, so a wait of 2 s gives exactly two entries.
    connect(&sampler, &QTimer::timeout, &dialog, [&] {
        if (!parts.message->text().contains(u"Aguarde"))
            return;
        if (shown.isEmpty() || shown.constLast() != parts.message->text())
            shown.append(parts.message->text());
        // Accumulated over the ticks: a single one that finds a field enabled leaves it false to
        // the end.
        greyedMeanwhile =
            greyedMeanwhile && !parts.operatorEdit->isEnabled() && !parts.passwordEdit->isEnabled();
        // The flag limits this to one extra try over the many ticks. It also proves afterwards
        // that the countdown was seen at all; without it greyedMeanwhile would stay true untested.
        if (!enterPressed) {
            enterPressed = true;
            QTest::keyClicks(parts.passwordEdit, QStringLiteral("perdida"));
            pressInFocus(Qt::Key_Return);
        }
    });
    show(dialog);
    typeIntoFocus(testpasswords::generate());
    sampler.start();
    QElapsedTimer elapsed;
    elapsed.start();
    // Returns only when the countdown has ended, so the elapsed time holds the check and the whole
    // wait.
    pressInFocus(Qt::Key_Return);
    sampler.stop();

    QVERIFY(enterPressed);
    QVERIFY(elapsed.elapsed() >= 2000); // never shortened, not by Enter either
    QCOMPARE(shown,
             (QStringList{
                 QStringLiteral("Operador ou senha inválidos. Aguarde 2 s para tentar de novo."),
                 QStringLiteral("Operador ou senha inválidos. Aguarde 1 s para tentar de novo.")}));
    QVERIFY(greyedMeanwhile);
    // One check and a count going from 2 to 3 show that the Enter pressed during the countdown
    // neither started a second check nor counted as another failure.
    QCOMPARE(checks, 1);
    QCOMPARE(failuresOf(QStringLiteral("JOAO")), 3);

    QVERIFY(dialog.isVisible());
    QCOMPARE(parts.message->text(), QStringLiteral("Operador ou senha inválidos."));
    QVERIFY(!parts.operatorEdit->isReadOnly());
    QVERIFY(!parts.passwordEdit->isReadOnly());
    QVERIFY(parts.operatorEdit->isEnabled());
    QVERIFY(parts.passwordEdit->isEnabled());
    QVERIFY(parts.passwordEdit->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), parts.passwordEdit);

    // The next try is taken as any other.
    typeIntoFocus(joaoPassword_);
    pressInFocus(Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Gulvira::Operador().toUnicode(), QStringLiteral("JOAO"));
    // A successful sign-in sets the count back to zero, so earlier mistakes do not lengthen a
    // later wait.
    QCOMPARE(failuresOf(QStringLiteral("JOAO")), 0);
}

// A turn taken elsewhere (another host's wrong try): the password waits for it, counted down,
// before it is looked at; then the right one signs in at once.
void tst_SignInDialog::aTryWaitsForItsTurnBeforeItsCheck()
{
    setFailures(QStringLiteral("JOAO"), 0);
    // NRLIBERASENHA holds the turn as milliseconds since the epoch, so adding 2000 puts it two
    // seconds ahead.
    QVERIFY(testpasswords::run(sqlite_.database(),
                               QStringLiteral("UPDATE OPERADOR SET NRLIBERASENHA = %1 WHERE "
                                              "CDOPERADOR = 'JOAO'")
                                   .arg(QDateTime::currentMSecsSinceEpoch() + 2000)));
    const OperatorAuthenticator authenticator(sqlite_.connectionName());
    SignInDialog dialog(authenticator, QStringLiteral("JOAO"), QString());
    const Parts parts = partsOf(dialog);
    QStringList shown;
    QTimer sampler;
    sampler.setInterval(20);
    connect(&sampler, &QTimer::timeout, &dialog, [&] {
        if (parts.message->text().contains(u"Aguarde") &&
            (shown.isEmpty() || shown.constLast() != parts.message->text()))
            shown.append(parts.message->text());
    });
    show(dialog);
    typeIntoFocus(joaoPassword_);
    sampler.start();
    QElapsedTimer elapsed;
    elapsed.start();
    pressInFocus(Qt::Key_Return);
    sampler.stop();

    // The two seconds began when the row was updated, before the dialog was opened and the
    // password typed. If that took 300 ms, about 1700 ms are left when the clock starts, so only
    // 1000 are asked for.
    QVERIFY2(elapsed.elapsed() >= 1000, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(!shown.isEmpty());
    // Only the last text is compared: the first one seen depends on how much of the two seconds is
    // left at Enter, but the countdown ends at 1 s in any case.
    QCOMPARE(shown.constLast(), QStringLiteral("Houve senhas erradas seguidas para este operador. "
                                               "Aguarde 1 s: a senha é conferida em seguida."));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Gulvira::Operador().toUnicode(), QStringLiteral("JOAO"));
}

void tst_SignInDialog::leavingDuringTheWaitLeavesAtOnceWithTheFailureCounted_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "escape";
    QTest::newRow("Cancelar") << "cancel";
    QTest::newRow("window closed") << "close";
}

// Five wrong passwords before make the sixth wait 16 s, which leaving cuts short.
void tst_SignInDialog::leavingDuringTheWaitLeavesAtOnceWithTheFailureCounted()
{
    QFETCH(QString, how);
    setFailures(QStringLiteral("ANA"), 5);
    const OperatorAuthenticator authenticator(sqlite_.connectionName());
    SignInDialog dialog(authenticator, QStringLiteral("ANA"), QString());
    const Parts parts = partsOf(dialog);
    QString shownWhenLeaving;
    QTimer sampler;
    sampler.setInterval(20);
    // An empty shownWhenLeaving means the dialog has not been left yet, so the text is taken and
    // the leaving done once, at the first tick that sees the countdown.
    connect(&sampler, &QTimer::timeout, &dialog, [&] {
        if (!shownWhenLeaving.isEmpty() || !parts.message->text().contains(u"Aguarde"))
            return;
        shownWhenLeaving = parts.message->text();
        if (how == u"cancel")
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnCancelar")),
                              Qt::LeftButton);
        else if (how == u"escape")
            pressInFocus(Qt::Key_Escape);
        else
            dialog.close();
    });
    show(dialog);
    typeIntoFocus(testpasswords::generate());
    // As an input method gives it: text that Windows-1252 cannot hold.
    parts.passwordEdit->insert(QStringLiteral("ção😀"));
    sampler.start();
    QElapsedTimer elapsed;
    elapsed.start();
    pressInFocus(Qt::Key_Return);
    sampler.stop();

    QCOMPARE(shownWhenLeaving,
             QStringLiteral("Operador ou senha inválidos. Aguarde 16 s para tentar de novo."));
    // Well under the 16 s of the full wait, with room for a slow hashing, so passing means that
    // the wait was really cut short.
    QVERIFY2(elapsed.elapsed() < 10000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(Gulvira::Operador().toUnicode(), QString());
    // The failure is counted even though the wait was not sat through; otherwise closing the
    // dialog and opening it again would avoid the growing waits.
    QCOMPARE(failuresOf(QStringLiteral("ANA")), 6);
}

void tst_SignInDialog::theLabelsAndButtonsArePortuguese()
{
    const OperatorAuthenticator authenticator(sqlite_.connectionName());
    SignInDialog dialog(authenticator, QString(), QString());
    QStringList labels;
    // The message label has no text in a new dialog, so skipping empty labels leaves the three
    // captions. They are compared in the order findChildren() gives them, and the "&" marks the
    // shortcut letter.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            labels.append(label->text());
    QCOMPARE(labels, (QStringList{QStringLiteral("&Operador:"), QStringLiteral("&Senha:"),
                                  QStringLiteral("&Filial:")}));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("btnEntrar"))->text(),
             QStringLiteral("&Entrar"));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("btnCancelar"))->text(),
             QStringLiteral("&Cancelar"));
    // QDialog clicks its default button on Enter when the focused field leaves the key to it.
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("btnEntrar"))->isDefault());
    QCOMPARE(partsOf(dialog).passwordEdit->echoMode(), QLineEdit::Password);
}

// Makes the QApplication that widgets need and runs the slots. The .moc file is included after it
// because a class with Q_OBJECT declared in a .cpp file needs its generated code in the same file.
QTEST_MAIN(tst_SignInDialog)
#include "tst_signindialog.moc"
