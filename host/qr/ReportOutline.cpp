/*
 * Guards one list of groups with a mutex held for the whole of each method. Readers get copies, so
 * an entry changed or added later does not touch what they hold; an index outside the list is
 * ignored or answered with an empty value.
 */
#include "qr/ReportOutline.h"

#include <QMutexLocker>

#include <utility>

namespace qr {

qsizetype ReportOutline::add(OutlineEntry entry)
{
    const QMutexLocker lock(&mutex_);
    entries_.append(std::move(entry));
    return entries_.size() - 1;
}

void ReportOutline::update(qsizetype index, OutlineEntry entry)
{
    const QMutexLocker lock(&mutex_);
    if (index >= 0 && index < entries_.size())
        entries_[index] = std::move(entry);
}

void ReportOutline::close(qsizetype index, const QString& subtotal, int endPage, double bottom)
{
    const QMutexLocker lock(&mutex_);
    if (index < 0 || index >= entries_.size())
        return;
    OutlineEntry& entry = entries_[index];
    entry.subtotal = subtotal;
    entry.closed = true;
    entry.endPage = endPage;
    entry.bottom = bottom;
}

qsizetype ReportOutline::size() const
{
    const QMutexLocker lock(&mutex_);
    return entries_.size();
}

OutlineEntry ReportOutline::at(qsizetype index) const
{
    const QMutexLocker lock(&mutex_);
    // `value` gives a default-made entry for an index outside the list, so no size check is needed
    // first.
    return entries_.value(index);
}

QList<OutlineEntry> ReportOutline::from(qsizetype first) const
{
    const QMutexLocker lock(&mutex_);
    if (first < 0 || first >= entries_.size())
        return {};
    return entries_.mid(first);
}

} // namespace qr
