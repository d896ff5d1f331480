/*
 * Decides once, at construction, which leading cells a row needs, then gives headings and texts
 * from that same list, so both have the same length and order. A cell's level indexes the
 * per-level lists as well as the open groups handed to texts().
 */
#include "qr/GroupColumns.h"

#include "qr/GroupName.h"

namespace qr {

GroupColumns::GroupColumns(const ReportDefinition& report)
{
    const auto isColumn = [&report](const QString& field) {
        return report.columnIndex(field) >= 0;
    };
    for (qsizetype level = 0; level < report.groups.size(); ++level) {
        const ReportGroup& group = report.groups[level];
        groupLabels_ << group.label;
        keyed_ << !group.key.isEmpty();
        // The code goes before the name: a group whose key and field are both no columns gets two
        // cells, one whose field is a column the code alone.
        if (!group.key.isEmpty() && !isColumn(group.key))
            cells_.append({level, true});
        if (!isColumn(group.field))
            cells_.append({level, false});
    }
}

QStringList GroupColumns::labels() const
{
    QStringList labels;
    for (const Cell& cell : cells_) {
        const QString& label = groupLabels_[cell.level];
        labels << (cell.code ? label + QStringLiteral(" (código)") : label);
    }
    return labels;
}

QStringList GroupColumns::texts(const QList<GroupEngine::OpenGroup>& open,
                                const ValueFormatter& formatter) const
{
    QStringList texts;
    for (const Cell& cell : cells_) {
        if (cell.level >= open.size()) {
            texts << QString();
            continue;
        }
        const GroupEngine::OpenGroup& group = open[cell.level];
        const QString code =
            keyed_[cell.level] ? formatter.csv(group.key, FieldFormat::Text) : QString();
        // Without a key of its own the code is empty, and the shown text is kept whole.
        texts << (cell.code ? code : GroupNameOf(group.shown, code));
    }
    return texts;
}

} // namespace qr
