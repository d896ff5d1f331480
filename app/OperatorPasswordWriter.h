#pragma once

#include <QString>

// Sets an operator's sign-in password: its crypto_pwhash_str hash into OPERADOR.DSSENHAHASH,
// bound, in a transaction of its own. The password itself is written nowhere.
class OperatorPasswordWriter {
public:
    static constexpr int kMinimumLength = 8;

    // Works on the Qt connection of that name, which stays its owner's.
    explicit OperatorPasswordWriter(QString connectionName);

    // Throws rtl::Exception when the password is too short (in characters, not UTF-16 units),
    // blanks only or holds a control character (a line end, a tab), when the operator's code is
    // one the host cannot take or unknown, or when the database refuses.
    void setPassword(const QString& operatorCode, const QString& password) const;
    // Throws rtl::Exception when the host cannot take the operator's code (see
    // OperatorAuthenticator::codeProblem).
    static void checkCode(const QString& operatorCode);

private:
    QString connectionName_;
};
