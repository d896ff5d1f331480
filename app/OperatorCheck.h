#pragma once

#include "OperatorAuthenticator.h"

#include <QObject>
#include <QString>

#include <future>
#include <thread>

// One sign-in check whose password hashing runs on a thread of its own, so that the thread that
// made the check can do other work meanwhile (the host builds its frame). Everything that reads
// or writes the database runs on the thread that made the check, on the authenticator's
// connection: the operator's row when the check is made, the count of wrong passwords, its delay
// and the branches in result(). The answers, the delays and the counting are the authenticator's.
class OperatorCheck : public QObject {
    Q_OBJECT

public:
    // Reads the operator and starts the hashing. The authenticator outlives the check.
    OperatorCheck(const OperatorAuthenticator& authenticator, const QString& operatorCode,
                  const QString& password);
    // Waits for a hashing under way to end; a check whose result was never asked for has signed
    // nobody in and counted nothing.
    ~OperatorCheck() override;
    OperatorCheck(const OperatorCheck&) = delete;
    OperatorCheck& operator=(const OperatorCheck&) = delete;

    // True once the hashing is over (at once when the check needs none).
    bool isHashed() const;
    // Waits for the hashing, then finishes the check on this thread; a wrong password's delay is
    // waited out there unless left to the caller. Asked once.
    OperatorAuthenticator::Result
    result(OperatorAuthenticator::Delay delay = OperatorAuthenticator::Delay::Waited);

signals:
    // On the check's own thread, once the hashing is over; not when none was needed.
    void hashed();

private:
    const OperatorAuthenticator& authenticator_;
    OperatorAuthenticator::Attempt attempt_;
    std::future<bool> matched_;
    std::thread hashing_;
};
