/*
 * Runs the sign-in as one chain on the window's thread: "Entrar" starts a check, the check yields
 * an account or a message, and an account leads to the branch choice and the sign-in. The waits
 * inside a check are nested event loops, so slots, "Entrar" among them, can be called while the
 * check is still on the stack. isChecking_ turns those calls away, and leftDuringCheck_ tells the
 * waits that the dialog was closed. isVerified_ says whether verified_ and the branch list still
 * match what is typed.
 */
#include "SignInDialog.h"

#include "OperatorCheck.h"

#include "vcl/DialogWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A busy cursor while the slow password check runs.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack: a copy would restore once too often.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

SignInDialog::SignInDialog(const OperatorAuthenticator& authenticator,
                           const QString& proposedOperator, const QString& proposedBranch,
                           QWidget* parent)
    : QDialog(parent), authenticator_(authenticator), proposedBranch_(proposedBranch),
      operatorEdit_(new QLineEdit(this)), passwordEdit_(new QLineEdit(this)),
      branchCombo_(new QComboBox(this)), messageLabel_(new QLabel(this)),
      enterButton_(new QPushButton(QStringLiteral("&Entrar"), this)),
      cancelButton_(new QPushButton(QStringLiteral("&Cancelar"), this))
{
    setObjectName(QStringLiteral("dlgEntrar"));
    setWindowTitle(QStringLiteral("KSV — Entrar"));
    vcl::DressAsDialog(*this);
    buildLayout();
    operatorEdit_->setText(proposedOperator.trimmed());
    (operatorEdit_->text().isEmpty() ? operatorEdit_ : passwordEdit_)->setFocus();
    connect(enterButton_, &QPushButton::clicked, this, &SignInDialog::enter);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited comes from the person's typing, not from setText() or clear(), so signIn() can
    // empty the password without forgetting the operator it has just signed in.
    connect(operatorEdit_, &QLineEdit::textEdited, this, &SignInDialog::forgetVerified);
    connect(passwordEdit_, &QLineEdit::textEdited, this, &SignInDialog::forgetVerified);
    // Closing the dialog during a check just sets the flag: the check is still on the stack and
    // unwinds by itself. Closed at another time, the flag stays false.
    connect(this, &QDialog::finished, this, [this] { leftDuringCheck_ = isChecking_; });
}

void SignInDialog::buildLayout()
{
    operatorEdit_->setObjectName(QStringLiteral("edtOperador"));
    operatorEdit_->setMaxLength(10);
    passwordEdit_->setObjectName(QStringLiteral("edtSenha"));
    passwordEdit_->setEchoMode(QLineEdit::Password);
    branchCombo_->setObjectName(QStringLiteral("cmbFilial"));
    branchCombo_->setEnabled(false);
    branchCombo_->setMinimumContentsLength(24);
    messageLabel_->setObjectName(QStringLiteral("lblMensagem"));
    messageLabel_->setWordWrap(true);
    enterButton_->setObjectName(QStringLiteral("btnEntrar"));
    enterButton_->setDefault(true);
    cancelButton_->setObjectName(QStringLiteral("btnCancelar"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Operador:"), operatorEdit_);
    form->addRow(QStringLiteral("&Senha:"), passwordEdit_);
    form->addRow(QStringLiteral("&Filial:"), branchCombo_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(enterButton_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancelButton_, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(messageLabel_);
    layout->addWidget(buttons);
    setTabOrder(operatorEdit_, passwordEdit_);
    setTabOrder(passwordEdit_, branchCombo_);
}

QString SignInDialog::signedInBranch() const
{
    // The item's data is the bare code; its text also has the name.
    return isVerified_ ? branchCombo_->currentData().toString() : QString();
}

QString SignInDialog::message() const
{
    return messageLabel_->text();
}

void SignInDialog::setWhileChecking(std::function<void()> work)
{
    whileChecking_ = std::move(work);
}

void SignInDialog::enter()
{
    // The check's nested loops still deliver clicks, and a second check would otherwise start
    // inside the first.
    if (isChecking_)
        return;
    // The password is already right, so this press confirms the branch.
    if (isVerified_) {
        signIn();
        return;
    }
    if (OperatorAuthenticator::normalizedCode(operatorEdit_->text()).isEmpty()) {
        showMessage(QStringLiteral("Informe o operador."));
        operatorEdit_->setFocus();
        return;
    }
    checkCredentials();
}

void SignInDialog::checkCredentials()
{
    std::optional<OperatorAuthenticator::Result> result;
    {
        setChecking(true);
        // Runs on every way out of the block, an exception included. It also ends the check before
        // signIn() accepts, so that the closing is not taken for leaving during a check.
        const auto checked = qScopeGuard([this] { setChecking(false); });
        result = checkedAnswer();
    }
    if (!result)
        return; // left during the check
    if (!result->signedIn()) {
        showMessage(result->message);
        passwordEdit_->clear();
        passwordEdit_->setFocus();
        return;
    }
    // Set before offerBranches(), which fills the list from it; isVerified_ must be true before
    // signIn(), or signedInBranch() would give an empty code.
    verified_ = result->account;
    isVerified_ = true;
    offerBranches();
    if (verified_.branches.size() == 1)
        signIn();
}

std::optional<OperatorAuthenticator::Result> SignInDialog::checkedAnswer()
{
    OperatorAuthenticator::Result result;
    {
        // The block ends the busy cursor and the check before the wait after a wrong password,
        // which is counted down under the normal cursor.
        const BusyCursor busy;
        OperatorCheck check(authenticator_, operatorEdit_->text(), passwordEdit_->text());
        // Runs on this thread, so the window does not answer until it returns.
        if (whileChecking_)
            whileChecking_();
        // The password waits for its turn (tries made elsewhere since the last wrong one here).
        if (!waitOutDelay(check.waitBeforeCheck(),
                          QStringLiteral("Houve senhas erradas seguidas para este operador. "
                                         "Aguarde %1 s: a senha é conferida em seguida.")))
            return std::nullopt;
        if (!waitForHashing(check))
            return std::nullopt; // its answer is not asked for
        // A wrong password is counted here, before its wait.
        result = check.result();
    }
    if (!waitOutDelay(result.delay, QStringLiteral("Operador ou senha inválidos. Aguarde %1 s "
                                                   "para tentar de novo.")))
        return std::nullopt;
    return result;
}

bool SignInDialog::waitForHashing(const OperatorCheck& check)
{
    // The person may still leave ("Cancelar", Esc, closing the window); nothing else is taken.
    if (!check.isHashed() && !leftDuringCheck_) {
        QEventLoop loop;
        connect(&check, &OperatorCheck::hashed, &loop, &QEventLoop::quit);
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        // Asked again once connected: a hashing that ended between the first test and the
        // connection would never quit the loop.
        if (!check.isHashed())
            loop.exec();
    }
    return !leftDuringCheck_;
}

// The delay is counted down in whole seconds while the window goes on answering, its fields
// greyed; only leaving ends it early.
bool SignInDialog::waitOutDelay(std::chrono::milliseconds delay, const QString& shown)
{
    if (delay.count() <= 0 || leftDuringCheck_)
        return !leftDuringCheck_;
    // One fixed end: each figure is worked out from the time left, so late ticks do not add up.
    const QDeadlineTimer deadline(delay, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer tick;
    tick.setSingleShot(true);
    tick.setTimerType(Qt::PreciseTimer);
    // Shows the seconds left and sets the tick for when that figure drops; false once over.
    const auto showRemaining = [&] {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        // Rounded up, so 0 is never shown. With 2500 ms left it shows 3 and ticks in 500 ms; at
        // 2000 it shows 2 and ticks in 1000.
        const qint64 seconds = (left + 999) / 1000;
        showMessage(shown.arg(seconds));
        tick.start(int(left - (seconds - 1) * 1000));
        return true;
    };
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!showRemaining())
            loop.quit();
    });
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    {
        // Greyed while the wait lasts: the person sees that nothing typed now is taken.
        operatorEdit_->setEnabled(false);
        passwordEdit_->setEnabled(false);
        // The fields come back before the caller puts the focus in the password, which a disabled
        // field would not take.
        const auto fieldsBack = qScopeGuard([this] {
            operatorEdit_->setEnabled(true);
            passwordEdit_->setEnabled(true);
        });
        // With the time already over no tick is running, and nothing but closing the dialog would
        // end the loop.
        if (showRemaining())
            loop.exec();
    }
    if (!leftDuringCheck_)
        return true;
    showMessage({});
    return false;
}

// While a check runs, what was typed stays as it is and Enter does nothing more.
void SignInDialog::setChecking(bool checking)
{
    isChecking_ = checking;
    // Cleared at the end of a check as well as at its start, so whether the person left must
    // travel in the return values, not be read from here afterwards.
    leftDuringCheck_ = false;
    operatorEdit_->setReadOnly(checking);
    passwordEdit_->setReadOnly(checking);
}

void SignInDialog::offerBranches()
{
    branchCombo_->clear();
    // The code goes along as the item's data, for signedInBranch() to read.
    for (const auto& branch : verified_.branches)
        branchCombo_->addItem(QStringLiteral("%1 - %2").arg(branch.code, branch.name), branch.code);
    branchCombo_->setCurrentIndex(
        OperatorAuthenticator::proposedBranchIndex(verified_, proposedBranch_));
    branchCombo_->setEnabled(true);
    branchCombo_->setFocus();
    showMessage(QStringLiteral("Escolha a filial e pressione Entrar."));
}

void SignInDialog::signIn()
{
    // Applied before accept(), so whoever waits for the dialog finds the sign-in already done.
    OperatorAuthenticator::applySignIn(verified_, signedInBranch());
    passwordEdit_->clear();
    showMessage({});
    accept();
}

void SignInDialog::forgetVerified()
{
    // An edit after a right password undoes it: otherwise the next "Entrar" would sign in the
    // operator verified before, whatever code the field now shows.
    if (!isVerified_)
        return;
    isVerified_ = false;
    verified_ = {};
    branchCombo_->clear();
    branchCombo_->setEnabled(false);
    showMessage({});
}

void SignInDialog::showMessage(const QString& text)
{
    messageLabel_->setText(text);
}
