#include "OperatorCheck.h"

#include "PasswordHash.h"

#include <QMetaObject>

#include <chrono>
#include <exception>
#include <utility>

OperatorCheck::OperatorCheck(const OperatorAuthenticator& authenticator,
                             const QString& operatorCode, const QString& password)
    : authenticator_(authenticator), attempt_(authenticator.begin(operatorCode))
{
    if (attempt_.decided())
        return;
    std::promise<bool> matched;
    matched_ = matched.get_future();
    // The answer is set before the notice is posted, so isHashed() holds when hashed() comes.
    // The notice is dropped if the check is gone by then: its destructor waited for this thread.
    hashing_ = std::thread(
        [this, hash = attempt_.hashToVerify(), password, promise = std::move(matched)]() mutable {
            try {
                // Not looked at before its turn; a check left meanwhile is never hashed.
                const bool turn =
                    authenticator_.waitForTurn(attempt_, [this] { return stopped_.load(); });
                promise.set_value(turn && PasswordHash::verify(hash, password));
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
            QMetaObject::invokeMethod(this, &OperatorCheck::hashed, Qt::QueuedConnection);
        });
}

OperatorCheck::~OperatorCheck()
{
    stopped_ = true;
    if (hashing_.joinable())
        hashing_.join();
}

bool OperatorCheck::isHashed() const
{
    return !matched_.valid() ||
           matched_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

OperatorAuthenticator::Result OperatorCheck::result()
{
    if (attempt_.decided())
        return *attempt_.decided();
    const bool matched = matched_.get();
    hashing_.join();
    return authenticator_.finish(attempt_, matched);
}
