#pragma once

#include "OperatorAuthenticator.h"

#include <QString>

// Signing in without the dialog, for runs with nobody at the keyboard: the operator and password
// from the environment, the branch from --branch (or the settings' proposal, or the operator's
// only branch).
class ScriptedSignIn {
public:
    // Signs in (Gulvira) and gives an empty text, or gives why not.
    static QString run(const OperatorAuthenticator& authenticator, const QString& operatorCode,
                       const QString& password, const QString& branch);

private:
    static QString chosenBranch(const OperatorAuthenticator::Operator& account,
                                const QString& branch, QString& error);
};
