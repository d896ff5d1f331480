#pragma once

#include "qr/GroupEngine.h"
#include "qr/ReportDefinition.h"
#include "qr/ValueFormatter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qr {

// The cells a spreadsheet row of a report starts with, so that it stands alone once sorted or
// filtered: for each group, outermost first, its code (the group's `key`, headed "<label>
// (código)") and its name (the `field`'s text without the code and " - " before it), but for
// what a column of the report already holds. The CSV and the XLSX exports share them.
class GroupColumns {
public:
    struct Cell {
        qsizetype level;
        bool code; // the key's text; else the name
    };

    explicit GroupColumns(const ReportDefinition& report);

    const QList<Cell>& cells() const { return cells_; }
    qsizetype size() const { return cells_.size(); }
    QStringList labels() const;
    // Each cell's text for the groups open now; a cell of a group not open is empty.
    QStringList texts(const QList<GroupEngine::OpenGroup>& open,
                      const ValueFormatter& formatter) const;

private:
    QList<Cell> cells_;
    QStringList groupLabels_; // by level
    QList<bool> keyed_;       // by level: the group has a key of its own
};

} // namespace qr
