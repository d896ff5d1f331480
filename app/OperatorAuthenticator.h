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
// work. Every value goes to the database bound.
//
// Wrong passwords in a row are counted beside the operator (OPERADOR.NRFALHASENHA), with the
// time before which the operator's next try is not checked (OPERADOR.NRLIBERASENHA, milliseconds
// since 1970 by the clock of the machine that signs in). Each try takes the first such time
// still free and moves it on by the wait a wrong answer there would owe (failureDelay), before
// its password is looked at, so tries made at once, by any number of processes, are checked one
// wait apart; a try that would wait more than 30 s is not checked at all. The right password,
// once its wait is over, signs in at once and sets both back. A database that cannot take the
// writes (read-only) keeps no count; one without the column gets it added, or is told.
class OperatorAuthenticator {
public:
    enum class Status {
        SignedIn,
        InvalidCredentials,
        CodeNotHeld,
        NoPassword,
        NoBranch,
        TooManyTries,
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
        // How long from this answer before the operator's next try may be checked: a wrong
        // password's wait, which a dialog counts down.
        std::chrono::milliseconds delay{0};

        bool signedIn() const { return status == Status::SignedIn; }
    };

    // How a try waits for its turn; tests give one that only takes note (and moves their clock).
    using Wait = std::function<void(std::chrono::milliseconds)>;
    // Milliseconds since 1970.
    using Clock = std::function<qint64()>;

    // Works on the Qt connection of that name, which stays its owner's. Without a wait of its
    // own, the thread sleeps; without a clock of its own, the system's.
    explicit OperatorAuthenticator(QString connectionName, Wait wait = {}, Clock clock = {});

    // The check in its three steps, for a caller that hashes the password on a thread of its
    // own (OperatorCheck): begin reads the operator on this thread, takes the try's turn and says
    // which hash the password is to be checked against and how long before it may be; that wait
    // (waitForTurn) and the hashing, PasswordHash::verify, may run on any thread; finish, on this
    // thread again, counts a wrong password, sets the count back after a right one and reads the
    // branches. What an attempt holds is the authenticator's own.
    class Attempt {
    public:
        // The answer when no hashing is needed (a code the host cannot hold, a database that
        // could not be read); then there is nothing to finish.
        const std::optional<Result>& decided() const { return decided_; }
        // The hash text the password is checked against: the operator's, or one no password
        // matches (an unknown operator, an operator without a password), so that every answer
        // costs the same work.
        const QByteArray& hashToVerify() const { return hashToVerify_; }
        // How long from begin before the password may be checked: the try's turn.
        std::chrono::milliseconds waitBeforeCheck() const { return waitBeforeCheck_; }

    private:
        friend class OperatorAuthenticator;
        struct Record {
            bool found = false;
            Operator account;
            QByteArray hash;
            int failures = 0;
            qint64 notBefore = 0; // NRLIBERASENHA; 0 when none
        };
        std::optional<Result> decided_;
        QString code_;
        Record record_;
        QByteArray hashToVerify_;
        std::chrono::milliseconds waitBeforeCheck_{0};
        qint64 nextTurn_ = 0; // when the try after this one may be checked, were this one wrong
    };
    Attempt begin(const QString& operatorCode) const;
    // Waits out the attempt's turn, on any thread; false when `stopped` says so first (checked
    // every few milliseconds).
    bool waitForTurn(const Attempt& attempt, const std::function<bool()>& stopped = {}) const;
    // matched: whether the password matched the attempt's hashToVerify.
    Result finish(Attempt& attempt, bool matched) const;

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
    // The wait before the next try after so many wrong passwords in a row: none after the first,
    // then 1 s, doubling up to 30 s.
    static std::chrono::milliseconds failureDelay(int failures);

private:
    using Record = Attempt::Record;

    enum class Taken { Yes, Changed, Locked, NotWritten };

    Result readOperator(const QString& code, Record& record) const;
    Result readBranches(Operator& account) const;
    static Result whileLocked(const std::function<Result()>& read);
    Result withinAnswerTime(const std::function<Result()>& work) const;
    // Takes the attempt's turn: the operator's in the database, an unknown code's in memory.
    void takeTurn(Attempt& attempt) const;
    void takeUnknownTurn(Attempt& attempt) const;
    Taken writeTurn(const Record& record, qint64 nextTurn) const;
    // The column of the turns, added to a database made before it; the problem when it cannot be.
    QString turnColumnProblem() const;
    Result wrongPassword(Attempt& attempt) const;
    void resetFailures(const QString& code) const;
    static Result failure(Status status, const QString& detail = {});
    static Result databaseFailure(const QSqlError& error);

    QString connectionName_;
    Wait wait_;
    Clock clock_;
    mutable bool turnColumnChecked_ = false;
    // An unknown operator has no row to count in: its failures and turn are kept here, so that it
    // waits as a known one would while this authenticator lives.
    struct UnknownTries {
        int failures = 0;
        qint64 notBefore = 0;
    };
    mutable QHash<QString, UnknownTries> unknownTries_;
};
