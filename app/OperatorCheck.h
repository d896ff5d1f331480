#pragma once

#include "OperatorAuthenticator.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

// One sign-in check whose wait for its turn and password hashing run on a thread of its own, so
// that the thread that made the check can do other work meanwhile (the host builds its frame, the
// dialog counts the wait down). Everything that reads or writes the database runs on the thread
// that made the check, on the authenticator's connection: the operator's row and the try's turn
// when the check is made, the count of wrong passwords and the branches in result(). The
// answers, the turns and the counting are the authenticator's.
class OperatorCheck : public QObject {
    Q_OBJECT

public:
    // Reads the operator and starts the hashing. The authenticator outlives the check.
    OperatorCheck(const OperatorAuthenticator& authenticator, const QString& operatorCode,
                  const QString& password);
    // Stops a wait for the turn, waits for a hashing under way to end; a check whose result was
    // never asked for has signed nobody in and counted nothing (its turn stays taken).
    ~OperatorCheck() override;
    OperatorCheck(const OperatorCheck&) = delete;
    OperatorCheck& operator=(const OperatorCheck&) = delete;

    // True once the hashing is over (at once when the check needs none).
    bool isHashed() const;
    // How long the password waits for its turn before it is hashed.
    std::chrono::milliseconds waitBeforeCheck() const { return attempt_.waitBeforeCheck(); }
    // Waits for the turn and the hashing, then finishes the check on this thread. Asked once.
    OperatorAuthenticator::Result result();

signals:
    // On the check's own thread, once the hashing is over; not when none was needed.
    void hashed();

private:
    const OperatorAuthenticator& authenticator_;
    OperatorAuthenticator::Attempt attempt_;
    std::future<bool> matched_;
    std::atomic<bool> stopped_{false};
    std::thread hashing_;
};
