#pragma once

#include <QString>

// Sets an operator's sign-in password: its crypto_pwhash_str hash into OPERADOR.DSSENHAHASH,
// bound, in a transaction of its own. The password itself is written nowhere.
class OperatorPasswordWriter {
public:
    static constexpr int kMinimumLength = 8;

    // Works on the Qt connection of that name, which stays its owner's.
    explicit OperatorPasswordWriter(QString connectionName);

    // Throws rtl::Exception when the password is too short, the operator is unknown or the
    // database refuses.
    void setPassword(const QString& operatorCode, const QString& password) const;

private:
    QString connectionName_;
};
