#pragma once

#include "OperatorAuthenticator.h"

#include <QString>

#include <functional>

// Signing in without the dialog, for runs with nobody at the keyboard: the operator and password
// from the environment, the branch from --branch (or the settings' proposal, or the operator's
// only branch).
class ScriptedSignIn {
public:
    // Signs in (Gulvira) and gives an empty text, or gives why not. whileChecking runs on this
    // thread while the password is hashed on another; it must not sign anyone in or show
    // anything of the signed-in host.
    static QString run(const OperatorAuthenticator& authenticator, const QString& operatorCode,
                       const QString& password, const QString& branch,
                       const std::function<void()>& whileChecking = {});

private:
    static QString chosenBranch(const OperatorAuthenticator::Operator& account,
                                const QString& branch, QString& error);
};
