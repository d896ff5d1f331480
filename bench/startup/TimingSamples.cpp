/*
 * Reduces the collected timings to a minimum or a nearest-rank quantile, with 0.0 for no samples.
 */
#include "TimingSamples.h"

#include <algorithm>
#include <cmath>

double TimingSamples::min() const
{
    return samples_.isEmpty() ? 0.0 : *std::min_element(samples_.begin(), samples_.end());
}

double TimingSamples::quantile(double share) const
{
    if (samples_.isEmpty())
        return 0.0;
    QList<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    // A share of 0.95 over 10 samples gives rank 10, index 9.
    const auto rank = static_cast<qsizetype>(std::ceil(share * sorted.size()));
    return sorted.at(std::clamp<qsizetype>(rank - 1, 0, sorted.size() - 1));
}
