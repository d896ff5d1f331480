/*
 * Turns each row into group closings, group openings, a detail event and additions to the sums, in
 * that order. The constructor resolves field names to row positions once, so the rows are then
 * read by index. Sums are kept in slots, one per summed column, with the same slot order in the
 * grand list and in each open group; they are spread over the report's columns when an event
 * carries them. The last groups close in finish, so it must follow the last row.
 */
#include "qr/GroupEngine.h"

#include "qr/ReportError.h"

#include <algorithm>

namespace qr {

GroupEngine::GroupEngine(const ReportDefinition& report, const QStringList& fields,
                         GroupEvents& events)
    : report_(report), events_(events)
{
    for (const ReportColumn& column : report_.columns)
        columnFields_ << requireField(fields, column.field);
    for (const ReportGroup& group : report_.groups) {
        groupFields_ << requireField(fields, group.field);
        // Without a key field, the shown field itself decides where the group breaks.
        groupKeys_ << (group.key.isEmpty() ? groupFields_.constLast()
                                           : requireField(fields, group.key));
    }
    for (qsizetype column = 0; column < report_.columns.size(); ++column) {
        const QString& field = report_.columns[column].field;
        const auto sums = [&](const QStringList& summed) {
            return summed.contains(field, Qt::CaseInsensitive);
        };
        // A column gets one slot however many lists name it: with columns A, B, C, where a group
        // sums B and the totals sum B and C, the slots hold columns 1 and 2.
        if (sums(report_.totals) ||
            std::any_of(report_.groups.begin(), report_.groups.end(),
                        [&](const ReportGroup& group) { return sums(group.subtotals); }))
            summedColumns_ << column;
    }
    state_.grand = QList<Amount>(summedColumns_.size());
}

qsizetype GroupEngine::fieldIndex(const QStringList& fields, const QString& field)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QList<qsizetype> GroupEngine::fieldsRead() const
{
    QList<qsizetype> read = columnFields_ + groupFields_ + groupKeys_;
    // std::unique drops only neighbouring repeats, so the positions are sorted first. Repeats are
    // normal: a group without a key has its field in both lists.
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
    return read;
}

void GroupEngine::row(const QVariantList& values)
{
    // A change at an outer level also closes the levels inside it, even if their own keys are
    // equal: with levels 0 and 1 open and a new key at 0, level 1 ends, then 0, and the loop below
    // opens both again.
    closeGroupsFrom(firstChangedGroup(values));
    while (state_.open.size() < report_.groups.size()) {
        const qsizetype level = state_.open.size();
        const QString shown = shownGroup(level, values);
        events_.groupStarted(level, shown);
        state_.open.append(
            {valueAt(values, groupKeys_[level]), shown, QList<Amount>(summedColumns_.size())});
    }
    events_.detail(values);
    addToSums(values);
    ++state_.rows;
}

void GroupEngine::finish()
{
    closeGroupsFrom(0);
    if (state_.rows == 0 && !state_.noRowsTold) {
        events_.noRows();
        // Set after the event, so a state taken during noRows tells it again when finish is
        // repeated, while one taken during the grand total does not.
        state_.noRowsTold = true;
    }
    events_.grandTotal(byColumn(state_.grand));
}

qsizetype GroupEngine::requireField(const QStringList& fields, const QString& field) const
{
    const qsizetype index = fieldIndex(fields, field);
    if (index < 0)
        throw ReportError(QStringLiteral("O campo \"%1\" do relatório \"%2\" não está no "
                                         "resultado da consulta.")
                              .arg(field, report_.title));
    return index;
}

QVariant GroupEngine::valueAt(const QVariantList& values, qsizetype index)
{
    // A row shorter than the field list reads as null in the places it lacks.
    return index < values.size() ? values[index] : QVariant();
}

QString GroupEngine::shownGroup(qsizetype level, const QVariantList& values) const
{
    const ReportGroup& group = report_.groups[level];
    const QString shown = formatter_.display(valueAt(values, groupFields_[level]), group.format);
    if (!shown.isEmpty() || group.key.isEmpty())
        return shown;
    return QStringLiteral("%1 - (sem nome)")
        .arg(formatter_.display(valueAt(values, groupKeys_[level]), FieldFormat::Text));
}

qsizetype GroupEngine::firstChangedGroup(const QVariantList& values) const
{
    for (qsizetype level = 0; level < state_.open.size(); ++level) {
        if (state_.open[level].key != valueAt(values, groupKeys_[level]))
            return level;
    }
    // No open key differs, so the count of open groups is returned and closeGroupsFrom has nothing
    // to close; the first row gets 0 this way.
    return state_.open.size();
}

void GroupEngine::closeGroupsFrom(qsizetype level)
{
    while (state_.open.size() > level) {
        // A reference into the open list, so the group can be removed only after the event has
        // returned.
        const OpenGroup& closing = state_.open.constLast();
        events_.groupEnded(state_.open.size() - 1, closing.shown, byColumn(closing.sums));
        state_.open.removeLast();
    }
}

void GroupEngine::addToSums(const QVariantList& values)
{
    for (qsizetype slot = 0; slot < summedColumns_.size(); ++slot) {
        const qsizetype column = summedColumns_[slot];
        const auto amount = formatter_.amount(valueAt(values, columnFields_[column]),
                                              report_.columns[column].format);
        // A value that gives no amount leaves the sums as they are.
        if (!amount)
            continue;
        add(state_.grand[slot], *amount, column);
        // The amount goes into the groups at every open level, so an outer subtotal does not
        // depend on the inner ones being closed first.
        for (OpenGroup& group : state_.open)
            add(group.sums[slot], *amount, column);
    }
}

void GroupEngine::add(Amount& sum, const Amount& amount, qsizetype column) const
{
    if (!sum.add(amount))
        throw ReportError(QStringLiteral("A soma da coluna \"%1\" do relatório \"%2\" passou do "
                                         "maior valor que se pode somar.")
                              .arg(report_.columns[column].label, report_.title));
}

QList<Amount> GroupEngine::byColumn(const QList<Amount>& sums) const
{
    QList<Amount> columns(report_.columns.size());
    // Slots for columns 1 and 2 holding s and t become {zero, s, t} in a report of three columns.
    for (qsizetype slot = 0; slot < summedColumns_.size(); ++slot)
        columns[summedColumns_[slot]] = sums[slot];
    return columns;
}

} // namespace qr
