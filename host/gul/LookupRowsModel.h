#pragma once

#include "rtl/AnsiString.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <span>
#include <vector>

namespace gul {

// The rows a list lookup offers, read once: each row's cells as shown, the same cells folded as
// the lookup compares them (FoldedForLookup, made once as the row arrives), its code and its mark.
// The mark is the check state of the first column. With a single choice, marking a row takes the
// mark from the others.
class LookupRowsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit LookupRowsModel(QObject* parent = nullptr);

    // The columns' labels, which also tell how many cells each row has.
    void SetLabels(const QStringList& labels) { labels_ = labels; }
    void SetSingleChoice(bool single) { singleChoice_ = single; }
    void Reserve(qsizetype rows);
    // Adds a row at the end, one cell per label; for filling the model before a view shows it.
    void Append(const QStringList& cells, const rtl::AnsiString& code, bool marked);

    int RowCount() const { return int(rows_.size()); }
    std::span<const QString> FoldedCells(int row) const;
    const rtl::AnsiString& Code(int row) const { return rows_[std::size_t(row)].code; }
    bool Marked(int row) const { return rows_[std::size_t(row)].marked; }
    int MarkedCount() const { return markedCount_; }

    void SetMarked(int row, bool marked);
    // Gives each of `rows` the mark `next` makes of its own, with one notice for them all.
    void ChangeMarks(const std::vector<int>& rows, bool (*next)(bool marked));

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // After any change of marks, one or many.
    void marksChanged();

private:
    struct Row {
        rtl::AnsiString code;
        bool marked = false;
    };

    void setMark(Row& row, bool marked);
    void clearOtherMarks(int kept);
    void markChangedRows(int first, int last);

    QStringList labels_;
    std::vector<Row> rows_;
    // Row by row, one per label: the cells as shown and as compared.
    std::vector<QString> cells_;
    std::vector<QString> folded_;
    int markedCount_ = 0;
    bool singleChoice_ = false;
};

} // namespace gul
