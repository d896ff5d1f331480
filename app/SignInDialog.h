#pragma once

#include "OperatorAuthenticator.h"

#include <QDialog>

#include <chrono>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The host's sign-in: operator code and password, then the branch among the operator's. The
// branches show only once the password is right, so the list never tells whether a code exists.
// "Entrar" (Enter) checks; with one branch, or with the branch chosen, it signs in (Gulvira) and
// accepts. "Cancelar" (Esc) rejects, during a check as well: the password's hashing runs on a
// thread of its own while the dialog stays open, and a check the person left signs nobody in.
// The wait after wrong passwords in a row is part of the check: the dialog counts it down and
// keeps answering its window, takes no new try meanwhile, and lets the person leave at once (the
// wrong password already counted stays counted). A try whose turn has not come (wrong tries
// made elsewhere meanwhile) is counted down the same way before its password is looked at.
class SignInDialog : public QDialog {
    Q_OBJECT

public:
    SignInDialog(const OperatorAuthenticator& authenticator, const QString& proposedOperator,
                 const QString& proposedBranch, QWidget* parent = nullptr);

    // Work for this thread while a password is being hashed (the host prepares its frame),
    // called at each check; it must not sign anyone in or show anything of the signed-in host.
    void setWhileChecking(std::function<void()> work);

    // The operator signed in, once accepted.
    const OperatorAuthenticator::Operator& signedInOperator() const { return verified_; }
    QString signedInBranch() const;
    QString message() const;

private:
    void buildLayout();
    void enter();
    void checkCredentials();
    // The check's answer once its delay is waited out; none when the dialog was closed first.
    std::optional<OperatorAuthenticator::Result> checkedAnswer();
    // False when the dialog was closed before the hashing ended.
    bool waitForHashing(const class OperatorCheck& check);
    // Counts the delay down in `shown` (%1: the seconds left); false when the dialog was closed
    // before it was over.
    bool waitOutDelay(std::chrono::milliseconds delay, const QString& shown);
    void setChecking(bool checking);
    void offerBranches();
    void signIn();
    void forgetVerified();
    void showMessage(const QString& text);

    const OperatorAuthenticator& authenticator_;
    QString proposedBranch_;
    QLineEdit* operatorEdit_;
    QLineEdit* passwordEdit_;
    QComboBox* branchCombo_;
    QLabel* messageLabel_;
    QPushButton* enterButton_;
    QPushButton* cancelButton_;
    OperatorAuthenticator::Operator verified_;
    bool isVerified_ = false;
    bool isChecking_ = false;
    bool leftDuringCheck_ = false;
    std::function<void()> whileChecking_;
};
