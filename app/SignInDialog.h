#pragma once

#include "OperatorAuthenticator.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The host's sign-in: operator code and password, then the branch among the operator's. The
// branches show only once the password is right, so the list never tells whether a code exists.
// "Entrar" (Enter) checks; with one branch, or with the branch chosen, it signs in (Gulvira) and
// accepts. "Cancelar" (Esc) rejects.
class SignInDialog : public QDialog {
    Q_OBJECT

public:
    SignInDialog(const OperatorAuthenticator& authenticator, const QString& proposedOperator,
                 const QString& proposedBranch, QWidget* parent = nullptr);

    // The operator signed in, once accepted.
    const OperatorAuthenticator::Operator& signedInOperator() const { return verified_; }
    QString signedInBranch() const;
    QString message() const;

private:
    void buildLayout();
    void enter();
    void checkCredentials();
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
};
