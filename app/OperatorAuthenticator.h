#pragma once

#include <QList>
#include <QString>

#include <functional>

class QSqlError;

// Checks an operator's code and password against OPERADOR.DSSENHAHASH and gives what the
// sign-in needs: the operator's branches (OPERADOR_FILIAL) and branch-restricted mode
// (FLMODUFILI). An unknown operator and a wrong password get the same answer after the same
// work. Every value goes to the database bound.
class OperatorAuthenticator {
public:
    enum class Status {
        SignedIn,
        InvalidCredentials,
        NoPassword,
        NoBranch,
        DatabaseLocked,
        DatabaseUnavailable
    };

    struct Branch {
        QString code;
        QString name;
    };

    struct Operator {
        QString code;
        QString name;
        bool moduFili = false;
        QList<Branch> branches;
    };

    struct Result {
        Status status = Status::InvalidCredentials;
        QString message; // empty when signed in
        Operator account;

        bool signedIn() const { return status == Status::SignedIn; }
    };

    // Works on the Qt connection of that name, which stays its owner's.
    explicit OperatorAuthenticator(QString connectionName);

    Result authenticate(const QString& operatorCode, const QString& password) const;

    // Signs the operator in (Gulvira) in that branch, one of theirs.
    static void applySignIn(const Operator& account, const QString& branchCode);
    // The branch to offer first: the proposed one when it is the operator's, else their first.
    static int proposedBranchIndex(const Operator& account, const QString& proposedBranch);

    // The code as operators type it: without surrounding blanks, in capitals.
    static QString normalizedCode(const QString& operatorCode);

private:
    struct Record;

    Result readOperator(const QString& code, Record& record) const;
    Result readBranches(Operator& account) const;
    static Result whileLocked(const std::function<Result()>& read);
    static Result failure(Status status, const QString& detail = {});
    static Result databaseFailure(const QSqlError& error);

    QString connectionName_;
};
