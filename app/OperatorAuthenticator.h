#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QSqlError;

// Checks an operator's code and password against OPERADOR.DSSENHAHASH and gives what the
// sign-in needs: the operator's branches (OPERADOR_FILIAL) and branch-restricted mode
// (FLMODUFILI). An unknown operator and a wrong password get the same answer after the same
// work. Wrong passwords in a row are counted beside the operator (OPERADOR.NRFALHASENHA) and make
// each further wrong answer wait longer; a right one is never kept waiting and sets the count
// back to 0. Every value goes to the database bound.
class OperatorAuthenticator {
public:
    enum class Status {
        SignedIn,
        InvalidCredentials,
        CodeNotHeld,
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
        // The wait still owed before a wrong password's answer is given: none once finish has
        // waited it out, the whole delay when finish left it to its caller.
        std::chrono::milliseconds delay{0};

        bool signedIn() const { return status == Status::SignedIn; }
    };

    // How a wrong answer waits out its delay; tests give one that only takes note.
    using Wait = std::function<void(std::chrono::milliseconds)>;
    // Who waits out a wrong answer's delay: finish, with the authenticator's Wait, or its caller
    // (a dialog that keeps answering its window meanwhile), told by Result::delay.
    enum class Delay { Waited, LeftToCaller };

    // Works on the Qt connection of that name, which stays its owner's. Without a wait of its
    // own, the thread sleeps.
    explicit OperatorAuthenticator(QString connectionName, Wait wait = {});

    // The check in its three steps, for a caller that hashes the password on a thread of its
    // own (OperatorCheck): begin reads the operator on this thread and says which hash the
    // password is to be checked against; that hashing, PasswordHash::verify, may run on any
    // thread; finish, on this thread again, counts a wrong password (and waits its delay, or
    // leaves it to the caller), sets the count back after a right one and reads the branches.
    // The count is written before any wait. What an attempt holds is the authenticator's own.
    class Attempt {
    public:
        // The answer when no hashing is needed (a code the host cannot hold, a database that
        // could not be read); then there is nothing to finish.
        const std::optional<Result>& decided() const { return decided_; }
        // The hash text the password is checked against: the operator's, or one no password
        // matches (an unknown operator, an operator without a password), so that every answer
        // costs the same work.
        const QByteArray& hashToVerify() const { return hashToVerify_; }

    private:
        friend class OperatorAuthenticator;
        struct Record {
            bool found = false;
            Operator account;
            QByteArray hash;
            int failures = 0;
        };
        std::optional<Result> decided_;
        QString code_;
        Record record_;
        QByteArray hashToVerify_;
    };
    Attempt begin(const QString& operatorCode) const;
    // matched: whether the password matched the attempt's hashToVerify.
    Result finish(Attempt& attempt, bool matched, Delay delay = Delay::Waited) const;

    // The three steps on this thread.
    Result authenticate(const QString& operatorCode, const QString& password) const;

    // Signs the operator in (Gulvira) in that branch, one of theirs.
    static void applySignIn(const Operator& account, const QString& branchCode);
    // The branch to offer first: the proposed one when it is the operator's, else their first.
    static int proposedBranchIndex(const Operator& account, const QString& proposedBranch);

    // The code as operators type it: without surrounding blanks, in capitals.
    static QString normalizedCode(const QString& operatorCode);
    // Why the host cannot take this code (a character the Windows-1252 text cannot hold, which
    // would make it another operator's code); empty when it can.
    static QString codeProblem(const QString& operatorCode);
    // The wait before a wrong password's answer, by how many wrong ones in a row it makes: none
    // for the first, then 1 s, doubling up to 30 s.
    static std::chrono::milliseconds failureDelay(int failures);

private:
    using Record = Attempt::Record;

    Result readOperator(const QString& code, Record& record) const;
    Result readBranches(Operator& account) const;
    static Result whileLocked(const std::function<Result()>& read);
    Result withinAnswerTime(const std::function<Result()>& work) const;
    Result wrongPassword(const Record& record, const QString& code, Delay delay) const;
    void resetFailures(const QString& code) const;
    static Result failure(Status status, const QString& detail = {});
    static Result databaseFailure(const QSqlError& error);

    QString connectionName_;
    Wait wait_;
    // An unknown operator has no row to count in: its failures are counted here, so that it
    // waits as a known one would while this authenticator lives.
    mutable QHash<QString, int> unknownFailures_;
};
