#pragma once

#include <QList>
#include <QString>

// Timings of one kind, in milliseconds, and their summary.
class Samples {
public:
    void add(double milliseconds) { values_.append(milliseconds); }
    void add(const Samples& other) { values_.append(other.values_); }
    bool isEmpty() const { return values_.isEmpty(); }
    qsizetype count() const { return values_.size(); }

    double min() const;
    double median() const;
    // The nearest-rank 95th percentile.
    double p95() const;
    double max() const;
    // "min / median / p95" with two decimals.
    QString summary() const;

private:
    QList<double> sorted() const;
    double rank(double fraction) const;

    QList<double> values_;
};
