#pragma once

#include "qr/GroupEngine.h"

namespace qr {

// A link in a chain of group event receivers: it passes every event on to the next receiver
// unchanged, and a link that notes some of them overrides only those, calling the pass-on of its
// base where the next receiver must see the event. The next receiver is the caller's and must
// outlive the link.
class GroupEventLink : public GroupEvents {
public:
    explicit GroupEventLink(GroupEvents& next) : next_(next) {}

    void groupStarted(qsizetype level, const QString& shown) override;
    void detail(const QVariantList& values) override;
    void groupEnded(qsizetype level, const QString& shown, const QList<Amount>& sums) override;
    void noRows() override;
    void grandTotal(const QList<Amount>& sums) override;

private:
    GroupEvents& next_;
};

} // namespace qr
