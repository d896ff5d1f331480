#pragma once

#include <QAbstractProxyModel>
#include <QString>

#include <vector>

namespace gul {

class LookupRowsModel;

// The rows of a list lookup that match what the user typed (LookupRowMatches over every column),
// in their order. Each change of the text compares it, folded once, with the rows' folded cells
// and lays the list out again in one go; a text that holds the one before is sought only among
// the rows that matched that one.
class LookupFilterModel : public QAbstractProxyModel {
    Q_OBJECT

public:
    explicit LookupFilterModel(LookupRowsModel& rows, QObject* parent = nullptr);

    void SetTyped(const QString& typed);
    // The rows shown, as rows of the lookup's model.
    const std::vector<int>& ShownRows() const { return shown_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

private:
    std::vector<int> matching(const QString& folded) const;
    void showSourceChange(const QModelIndex& first, const QModelIndex& last,
                          const QList<int>& roles);

    LookupRowsModel& rows_;
    QString folded_;
    std::vector<int> shown_;   // source row of each shown row
    std::vector<int> shownAt_; // shown row of each source row, -1 when hidden
};

} // namespace gul
