#pragma once

#include <QList>
#include <QLocale>
#include <QString>

namespace qr {

// The value axis of a chart: a range that holds zero and every value, cut by round steps
// (1, 2, 2.5 or 5 times a power of ten) into about five parts, with pt-BR tick labels in a unit
// that keeps them short ("0", "500 mil", "1,2 mi", "3 bi").
class ChartScale {
public:
    ChartScale(double smallest, double largest);

    double lowest() const { return lowest_; }
    double highest() const { return highest_; }
    double step() const { return step_; }
    QList<double> ticks() const;
    QString label(double tick) const;
    // Where `value` stands between lowest (0) and highest (1).
    double fraction(double value) const { return (value - lowest_) / (highest_ - lowest_); }

private:
    static double roundStep(double rough);

    double lowest_ = 0.0;
    double highest_ = 1.0;
    double step_ = 1.0;
    double unit_ = 1.0;
    QString unitName_;
    int decimals_ = 0;
    QLocale locale_;
};

} // namespace qr
