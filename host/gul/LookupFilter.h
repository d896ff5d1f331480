#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

namespace gul {

// The text as a lookup compares it: without accents and in one case ("São João" as "sao joao").
QString FoldedForLookup(const QString& text);

// True when the typed text occurs in one of the row's cells, accents and case aside; any row
// matches an empty text. The typed text is plain text, never a pattern.
bool LookupRowMatches(const QStringList& cells, const QString& typed);

// The rows of a list lookup that match what the user typed (LookupRowMatches), in every column.
class LookupFilterModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetTyped(const QString& typed);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString typed_;
};

} // namespace gul
