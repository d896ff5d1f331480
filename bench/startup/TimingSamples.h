#pragma once

#include <QList>

// Timings in milliseconds, and the figures the benchmark prints of them.
class TimingSamples {
public:
    void add(double ms) { samples_.append(ms); }
    qsizetype count() const { return samples_.size(); }
    double min() const;
    double median() const { return quantile(0.5); }
    double p95() const { return quantile(0.95); }

private:
    // The nearest-rank quantile: the smallest sample with that share of samples at or below it.
    double quantile(double share) const;

    QList<double> samples_;
};
