/*
 * Sorts a page's texts by the top of their boxes and then by the left edge of what is drawn, and
 * walks them once, ending a line whenever the top changes.
 */
#include "qr/PageLines.h"

#include "qr/TextMatches.h"

#include <QStringList>

#include <algorithm>

namespace qr {

QString PageLines(const std::vector<PageText>& texts, const ReportPageLayout& layout)
{
    struct Placed {
        const PageText* text;
        qreal left;
    };
    std::vector<Placed> order;
    for (const PageText& drawn : texts)
        order.push_back({&drawn, DrawnPart(drawn, 0, drawn.text.size(), layout).left()});
    // A line is the texts whose boxes start at one height.
    std::stable_sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) {
        return a.text->box.top() != b.text->box.top() ? a.text->box.top() < b.text->box.top()
                                                      : a.left < b.left;
    });
    QString lines;
    QStringList line;
    qreal top = order.empty() ? 0.0 : order.front().text->box.top();
    for (const Placed& placed : order) {
        // qFuzzyCompare is relative and fails against zero, so both tops are moved up by 1.
        if (!qFuzzyCompare(placed.text->box.top() + 1.0, top + 1.0)) {
            lines += line.join(u'\t') + QStringLiteral("\r\n");
            line.clear();
            top = placed.text->box.top();
        }
        line << placed.text->text;
    }
    // No later top ends the last line, so it is added here; a page without texts gives an empty
    // string.
    if (!line.isEmpty())
        lines += line.join(u'\t') + QStringLiteral("\r\n");
    return lines;
}

} // namespace qr
