/*
 * Signs an operator in without a dialog, from a code, a password and a branch already given. run()
 * returns an empty text on success and otherwise the message to show; the sign-in is applied only
 * once both the password and the branch have been accepted.
 */
#include "ScriptedSignIn.h"

#include "OperatorCheck.h"

#include <QStringList>

namespace {

QString branchCodes(const OperatorAuthenticator::Operator& account)
{
    QStringList codes;
    for (const auto& branch : account.branches)
        codes.append(branch.code);
    return codes.join(QStringLiteral(", "));
}

} // namespace

QString ScriptedSignIn::run(const OperatorAuthenticator& authenticator, const QString& operatorCode,
                            const QString& password, const QString& branch,
                            const std::function<void()>& whileChecking)
{
    // Hashing starts here on its own thread, so whileChecking does its work on this one in the
    // meantime; result() then waits for whatever hashing is left.
    OperatorCheck check(authenticator, operatorCode, password);
    if (whileChecking)
        whileChecking();
    const OperatorAuthenticator::Result result = check.result();
    if (!result.signedIn())
        return result.message;
    QString error;
    const QString code = chosenBranch(result.account, branch, error);
    if (!error.isEmpty())
        return error;
    OperatorAuthenticator::applySignIn(result.account, code);
    return {};
}

QString ScriptedSignIn::chosenBranch(const OperatorAuthenticator::Operator& account,
                                     const QString& branch, QString& error)
{
    const QString wanted = branch.trimmed();
    // An only branch needs no naming; with several, or none, a blank choice is an error that lists
    // the codes.
    if (wanted.isEmpty() && account.branches.size() == 1)
        return account.branches.constFirst().code;
    if (wanted.isEmpty()) {
        error = QStringLiteral("Informe a filial com --branch (filiais do operador: %1).")
                    .arg(branchCodes(account));
        return {};
    }
    // Codes are compared as text after trimming the wanted one: " 01 " finds "01", but "1" does
    // not.
    for (const auto& candidate : account.branches)
        if (candidate.code == wanted)
            return wanted;
    error = QStringLiteral("A filial %1 não é uma das filiais do operador (%2).")
                .arg(wanted, branchCodes(account));
    return {};
}
