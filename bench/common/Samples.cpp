/*
 * Derives order statistics from the stored timings. Each figure sorts a copy, so the stored list
 * keeps its insertion order, and an empty list gives 0.
 */
#include "Samples.h"

#include <algorithm>
#include <cmath>

QList<double> Samples::sorted() const
{
    QList<double> values = values_;
    std::sort(values.begin(), values.end());
    return values;
}

double Samples::rank(double fraction) const
{
    if (values_.isEmpty())
        return 0;
    const QList<double> values = sorted();
    // Ranks count from 1: of 10 values, fraction 0.95 gives ceil(9.5) = 10, so index 9. Fraction 0
    // gives place 0, which the clamp lifts to index 0.
    const auto place = static_cast<qsizetype>(std::ceil(fraction * double(values.size())));
    return values[std::clamp<qsizetype>(place - 1, 0, values.size() - 1)];
}

double Samples::min() const
{
    return rank(0);
}

double Samples::median() const
{
    if (values_.isEmpty())
        return 0;
    const QList<double> values = sorted();
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Samples::p95() const
{
    return rank(0.95);
}

double Samples::max() const
{
    return rank(1);
}

QString Samples::summary() const
{
    return QStringLiteral("%1 / %2 / %3")
        .arg(min(), 0, 'f', 2)
        .arg(median(), 0, 'f', 2)
        .arg(p95(), 0, 'f', 2);
}
