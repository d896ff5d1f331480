/*
 * Looks up the parts of a report definition by name: the query for a database dialect, a column by
 * its field, a group's level by field or key. A missing query throws, while a missing column or
 * group gives -1, which callers must test before using it as an index.
 */
#include "qr/ReportDefinition.h"

#include "qr/ReportError.h"

namespace qr {

QString ReportDefinition::queryFor(const QString& dialect) const
{
    // Dialect names are matched exactly, case included, unlike field names.
    const auto own = queries.constFind(dialect);
    if (own != queries.cend())
        return *own;
    const auto fallback = queries.constFind(kDefaultDialect);
    if (fallback != queries.cend())
        return *fallback;
    throw ReportError(
        QStringLiteral("O relatório \"%1\" não tem consulta para o banco de dados \"%2\".")
            .arg(title, dialect));
}

qsizetype ReportDefinition::columnIndex(const QString& field) const
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qsizetype ReportDefinition::chartGroup() const
{
    return chart.isEmpty() ? -1 : groupLevel(chart.category);
}

qsizetype ReportDefinition::drillGroup() const
{
    return drill.isEmpty() ? -1 : groupLevel(drill.group);
}

qsizetype ReportDefinition::groupLevel(const QString& name) const
{
    // Goes from the outermost group inwards, so when two groups match the name, the outer one
    // wins.
    for (qsizetype level = 0; level < groups.size(); ++level) {
        const ReportGroup& group = groups[level];
        if (group.field.compare(name, Qt::CaseInsensitive) == 0 ||
            group.key.compare(name, Qt::CaseInsensitive) == 0)
            return level;
    }
    return -1;
}

} // namespace qr
