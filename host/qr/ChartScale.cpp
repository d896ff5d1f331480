/*
 * Turns the smallest and largest values into a round axis. The constructor settles the step, the
 * two ends, the unit and the decimals once, in that order because each depends on the one before;
 * ticks and label only read them.
 */
#include "qr/ChartScale.h"

#include <algorithm>
#include <cmath>

namespace qr {

namespace {

constexpr int kParts = 5;
constexpr int kMaxDecimals = 3;
constexpr double kPlainBelow = 1e4;

struct Unit {
    double size;
    const char* name;
};
constexpr Unit kUnits[] = {{1e12, "tri"}, {1e9, "bi"}, {1e6, "mi"}, {1e3, "mil"}};

bool isWhole(double value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

} // namespace

ChartScale::ChartScale(double smallest, double largest)
    : locale_(QLocale::Portuguese, QLocale::Brazil)
{
    smallest = std::min(smallest, 0.0);
    largest = std::max(largest, 0.0);
    if (largest - smallest <= 0.0)
        largest = 1.0;
    // For 0 to 1,200,000 the rough step is 240,000, or 2.4 times 100,000, so the step becomes
    // 250,000 and the axis ends at 1,250,000. The unit is then "mi", and a step of 0.25 takes two
    // decimals.
    step_ = roundStep((largest - smallest) / kParts);
    // The 1e-9 keeps a quotient that floating point leaves a hair past a whole number from adding
    // an empty step at either end.
    lowest_ = std::floor(smallest / step_ + 1e-9) * step_;
    highest_ = std::ceil(largest / step_ - 1e-9) * step_;
    if (highest_ <= lowest_)
        highest_ = lowest_ + step_;

    const double reach = std::max(std::abs(lowest_), std::abs(highest_));
    for (const Unit& unit : kUnits) {
        // Thousands read better whole below ten thousand: "2.500", not "2,5 mil".
        if (reach >= std::max(unit.size, kPlainBelow)) {
            unit_ = unit.size;
            unitName_ = QString::fromLatin1(unit.name);
            break;
        }
    }
    // As many decimals as the step needs in that unit: 0,25 mi, 1,5 mil, 0,2.
    const double stepInUnits = step_ / unit_;
    while (decimals_ < kMaxDecimals && !isWhole(stepInUnits * std::pow(10.0, decimals_)))
        ++decimals_;
}

double ChartScale::roundStep(double rough)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double normal = rough / magnitude;
    for (const double nice : {1.0, 2.0, 2.5, 5.0}) {
        if (normal <= nice + 1e-9)
            return nice * magnitude;
    }
    return 10.0 * magnitude;
}

QList<double> ChartScale::ticks() const
{
    QList<double> result;
    const int count = static_cast<int>(std::lround((highest_ - lowest_) / step_));
    for (int i = 0; i <= count; ++i)
        result << lowest_ + i * step_;
    return result;
}

QString ChartScale::label(double tick) const
{
    // Adding steps to a negative lowest may miss zero by a rounding error, which would print as
    // "-0" or with a unit.
    if (std::abs(tick) < step_ * 1e-6)
        return QStringLiteral("0");
    const QString number = locale_.toString(tick / unit_, 'f', decimals_);
    return unitName_.isEmpty() ? number : QStringLiteral("%1 %2").arg(number, unitName_);
}

} // namespace qr
