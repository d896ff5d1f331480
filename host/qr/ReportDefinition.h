#pragma once

#include "qr/FieldFormat.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace qr {

// One printed column: the query field it shows, its heading, its width on the page and format.
struct ReportColumn {
    QString field;
    QString label;
    double widthMm = 25.0;
    ColumnAlignment alignment = ColumnAlignment::Left;
    FieldFormat format = FieldFormat::Text;

    friend bool operator==(const ReportColumn&, const ReportColumn&) = default;
};

// A break on a field: the rows come ordered by it, a header opens each run of equal values and a
// footer closes it with the subtotals of the chosen columns.
struct ReportGroup {
    QString field;
    QString label;
    FieldFormat format = FieldFormat::Text;
    QStringList subtotals;
    // The field whose change opens a new group (a code); empty: `field` itself. The printed
    // text may then be null or repeat across groups without merging them.
    QString key{};

    friend bool operator==(const ReportGroup&, const ReportGroup&) = default;
};

// One entry of the filter block printed under the title: a query parameter and how to show it.
// `allText` replaces the value "T", which the screens write for "no restriction". With
// `appliesWith`, the entry prints only when that parameter restricts the report (is not "T").
// `valueTexts` gives the words a screen shows for the codes it writes ("B" is "Baixadas").
struct FilterItem {
    QString parameter;
    QString label;
    FieldFormat format = FieldFormat::Text;
    QString allText;
    QString appliesWith{};
    QMap<QString, QString> valueTexts{};

    friend bool operator==(const FilterItem&, const FilterItem&) = default;
};

// A bar chart of one group's subtotals, one category (a company, a branch) per group, on pages of
// its own after the report's last: `category` names the group (its key or its field), `values`
// the columns its bars show, each one of that group's subtotals, side by side in that order.
struct ReportChart {
    // As many as the bars of a category can stand side by side and the legend tell apart.
    static constexpr qsizetype kMaxValues = 4;

    QString category;
    QStringList values;
    QString title{}; // empty: "<values' labels> por <group's label>"

    bool isEmpty() const { return values.isEmpty(); }
    friend bool operator==(const ReportChart&, const ReportChart&) = default;
};

// Where a group of a summary leads: a double-click on one of its groups (a company) opens the
// report `report` of the same file with the summary's filter, `parameter` narrowed to that
// group's code.
struct ReportDrill {
    QString group;     // the group drilled from, by its key or its field
    QString report;    // the title of the detailed report
    QString parameter; // the parameter both queries take, which the drill sets to the code

    bool isEmpty() const { return report.isEmpty(); }
    friend bool operator==(const ReportDrill&, const ReportDrill&) = default;
};

struct ReportDefinition {
    // The dialect whose query serves every database without a query of its own.
    static inline const QString kDefaultDialect = QStringLiteral("default");

    QString title;
    PageOrientation orientation = PageOrientation::Portrait;
    QMap<QString, QString> queries; // dialect ("sqlite", "firebird", "default") -> SQL
    QList<FilterItem> filter;
    QList<ReportColumn> columns;
    QList<ReportGroup> groups; // outermost first
    QStringList totals;        // fields whose grand totals end the report
    ReportChart chart{};       // none when empty
    ReportDrill drill{};       // none when empty

    // The level of the group the chart draws, -1 when the report has no chart.
    qsizetype chartGroup() const;
    // The level of the group a drill starts from, -1 when the report has no drill.
    qsizetype drillGroup() const;
    // The level of the group named by its key or field (without regard to case), -1 when none.
    qsizetype groupLevel(const QString& name) const;

    // The query for that dialect, or the default one; throws ReportError when there is neither.
    QString queryFor(const QString& dialect) const;
    // Index of the column showing `field` (compared without regard to case), -1 when none.
    qsizetype columnIndex(const QString& field) const;

    friend bool operator==(const ReportDefinition&, const ReportDefinition&) = default;
};

} // namespace qr
