#include "gul/DateRange.h"

#include "gul/TDateEditPlus.h"
#include "vcl/TabOrder.h"

namespace gul {

namespace {

constexpr int kEditsInRange = 2;

} // namespace

std::optional<DateRange> DateRangeOf(const TDateEditPlus& edit)
{
    const QWidget* group = edit.parentWidget();
    if (!group)
        return std::nullopt;
    const QList<TDateEditPlus*> edits =
        group->findChildren<TDateEditPlus*>(QString(), Qt::FindDirectChildrenOnly);
    if (edits.size() != kEditsInRange)
        return std::nullopt;
    // The Tab key's order; an edit it passes over (hidden, disabled) is no part of a range.
    const QList<QWidget*> chain = vcl::TabChain(group);
    const qsizetype one = chain.indexOf(edits.first());
    const qsizetype other = chain.indexOf(edits.last());
    if (one < 0 || other < 0 || edits.first()->ReadOnly() || edits.last()->ReadOnly())
        return std::nullopt;
    return one < other ? DateRange{edits.first(), edits.last()}
                       : DateRange{edits.last(), edits.first()};
}

} // namespace gul
