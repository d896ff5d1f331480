/*
 * Stands in the event chain and turns the events that pass into outline entries. An entry is added
 * when its group starts, gets its code and name at the next start, detail or end, and is closed
 * with its subtotals. open_ gives the outline index by level, and codes are taken only after
 * setEngine().
 */
#include "qr/OutlineCollector.h"

#include "qr/GroupName.h"
#include "qr/PageComposer.h"
#include "qr/ReportOutline.h"

#include <utility>

namespace qr {

OutlineCollector::OutlineCollector(const ReportDefinition& report, GroupEvents& next,
                                   const PageComposer& composer, ReportOutline& outline)
    : GroupEventLink(next), report_(report), composer_(composer), outline_(outline)
{
}

void OutlineCollector::groupStarted(qsizetype level, const QString& shown)
{
    takeCodes();
    // Passed on first, since the receiver may turn the page: page and top are read afterwards.
    GroupEventLink::groupStarted(level, shown);
    OutlineEntry entry;
    entry.level = static_cast<int>(level);
    entry.shown = shown;
    entry.page = composer_.page();
    // The header is the line just laid out.
    entry.top = composer_.bodyTop() - composer_.layout().lineHeight();
    // Drops the closed groups of this level and deeper, which groupEnded() leaves in the list.
    open_.resize(level);
    open_.append(outline_.add(std::move(entry)));
    ++withoutCode_;
}

void OutlineCollector::detail(const QVariantList& values)
{
    takeCodes();
    GroupEventLink::detail(values);
}

void OutlineCollector::groupEnded(qsizetype level, const QString& shown, const QList<Amount>& sums)
{
    takeCodes();
    GroupEventLink::groupEnded(level, shown, sums);
    if (level < open_.size())
        outline_.close(open_[level], subtotalText(level, sums), composer_.page(),
                       composer_.bodyTop());
}

void OutlineCollector::takeCodes()
{
    if (withoutCode_ == 0 || !engine_)
        return;
    const QList<GroupEngine::OpenGroup>& open = engine_->state().open;
    // With three groups open and two waiting, levels 1 and 2 are filled in.
    for (qsizetype level = open_.size() - withoutCode_; level < open_.size(); ++level) {
        // Starts told before an engine is set go on being counted, so the count can exceed the
        // list and the level fall below zero.
        if (level < 0 || level >= open.size())
            continue;
        OutlineEntry entry = outline_.at(open_[level]);
        entry.code = formatter_.display(open[level].key, FieldFormat::Text);
        entry.name = GroupNameOf(entry.shown, entry.code);
        // A key without text leaves the code empty: the name then moves into the code.
        if (entry.code.isEmpty())
            entry.code = std::exchange(entry.name, QString());
        outline_.update(open_[level], std::move(entry));
    }
    withoutCode_ = 0;
}

QString OutlineCollector::subtotalText(qsizetype level, const QList<Amount>& sums) const
{
    QStringList parts;
    for (const QString& field : report_.groups[level].subtotals) {
        const qsizetype column = report_.columnIndex(field);
        if (column < 0)
            continue;
        const ReportColumn& definition = report_.columns[column];
        parts << QStringLiteral("%1: %2").arg(
            definition.label, formatter_.displayAmount(sums.value(column), definition.format));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace qr
