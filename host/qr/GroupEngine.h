#pragma once

#include "qr/Amount.h"
#include "qr/ReportDefinition.h"
#include "qr/ValueFormatter.h"

#include <QList>
#include <QStringList>
#include <QVariant>

namespace qr {

// What the rows of a report make, in order: a group opens, a detail row, a group closes with its
// subtotals, the end with the grand totals. Sums come by column (a column not summed is zero).
class GroupEvents {
public:
    virtual ~GroupEvents() = default;

    virtual void groupStarted(qsizetype level, const QString& shown) = 0;
    virtual void detail(const QVariantList& values) = 0;
    virtual void groupEnded(qsizetype level, const QString& shown, const QList<Amount>& sums) = 0;
    // The report had no rows; told once, before the grand totals.
    virtual void noRows() = 0;
    virtual void grandTotal(const QList<Amount>& sums) = 0;
};

// Turns the rows of a report, ordered by its group fields, into group events. A group is kept
// by its key field (a code), so two groups whose printed text is the same, or null, stay apart;
// a null text shows the key with "(sem nome)". Sums are exact and a sum that cannot be held
// raises ReportError.
//
// Every event is told before the state it announces changes (a closing group is still open
// while its end is told, a row is not yet summed while its detail is told). A state taken during
// any event and restored later therefore takes up the same row again where it stood: the pages
// of a report start again from such states.
//
// The engine keeps a copy of the report; the receiver of its events is the caller's and must
// outlive it.
class GroupEngine {
public:
    struct OpenGroup {
        QVariant key;
        QString shown;
        QList<Amount> sums; // by summed column (see summedColumns)
    };
    struct State {
        QList<OpenGroup> open; // outermost first
        QList<Amount> grand;   // by summed column
        qint64 rows = 0;
        bool noRowsTold = false;
    };

    // `fields` are the query's, in result order; raises ReportError when a field the report
    // needs is not among them.
    GroupEngine(const ReportDefinition& report, const QStringList& fields, GroupEvents& events);

    void row(const QVariantList& values);
    // Closes the open groups, then the grand totals.
    void finish();

    const State& state() const { return state_; }
    void restore(const State& state) { state_ = state; }

    // Where in a row the value of a column is.
    qsizetype columnField(qsizetype column) const { return columnFields_[column]; }
    // The fields the engine reads, each once, in result order: the columns', the groups'.
    QList<qsizetype> fieldsRead() const;
    static qsizetype fieldIndex(const QStringList& fields, const QString& field);

private:
    qsizetype requireField(const QStringList& fields, const QString& field) const;
    static QVariant valueAt(const QVariantList& values, qsizetype index);
    QString shownGroup(qsizetype level, const QVariantList& values) const;
    qsizetype firstChangedGroup(const QVariantList& values) const;
    void closeGroupsFrom(qsizetype level);
    void addToSums(const QVariantList& values);
    void add(Amount& sum, const Amount& amount, qsizetype column) const;
    QList<Amount> byColumn(const QList<Amount>& sums) const;

    const ReportDefinition report_;
    GroupEvents& events_;
    const ValueFormatter formatter_;
    QList<qsizetype> columnFields_;
    QList<qsizetype> groupFields_;
    QList<qsizetype> groupKeys_;
    QList<qsizetype> summedColumns_; // the columns some group or the grand total sums
    State state_;
};

} // namespace qr
