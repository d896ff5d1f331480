#pragma once

#include <QString>

namespace qr {

// One group of a report as the outline lists it: where it stands among the groups (0 for the
// outermost), its code and name, the text its header prints, the page its header is on and how
// far down that page (in the shared layout's units, from the top of the page's body), and, once
// the group has closed, its subtotals as its footer prints them and where its footer ends.
struct OutlineEntry {
    int level = 0;
    QString code;
    QString name;
    QString shown;
    int page = 0;
    double top = 0.0;
    QString subtotal{};
    bool closed = false;
    int endPage = 0;
    double bottom = 0.0;

    friend bool operator==(const OutlineEntry&, const OutlineEntry&) = default;
};

} // namespace qr
