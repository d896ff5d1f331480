#pragma once

#include "qr/OutlineEntry.h"

#include <QList>
#include <QMutex>

namespace qr {

// The groups of a report as its run makes them, in the order their headers print: the run's
// thread adds each group as it opens and closes it with its subtotals; any thread reads them. It
// grows with the groups, never with the rows.
class ReportOutline {
public:
    // The run's side: the new entry's index.
    qsizetype add(OutlineEntry entry);
    void update(qsizetype index, OutlineEntry entry);
    void close(qsizetype index, const QString& subtotal, int endPage, double bottom);

    // Any thread.
    qsizetype size() const;
    OutlineEntry at(qsizetype index) const;
    // The entries from `first` on (none when there are no more).
    QList<OutlineEntry> from(qsizetype first) const;
    QList<OutlineEntry> entries() const { return from(0); }

private:
    mutable QMutex mutex_;
    QList<OutlineEntry> entries_;
};

} // namespace qr
