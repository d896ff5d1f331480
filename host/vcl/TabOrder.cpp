/*
 * Builds the Tab key's visiting order by walking the widget tree, sorting each parent's children
 * before descending into them. A child joins the chain before its own children, and a child that
 * cannot take the Tab key is still searched.
 */
#include "vcl/TabOrder.h"

#include "vcl/ControlCommon.h"

#include <QWidget>

#include <algorithm>
#include <limits>
#include <utility>

namespace vcl {

namespace {

std::pair<int, quint64> tabPosition(const QWidget* widget)
{
    const ControlCommon* control = ControlCommon::Of(widget);
    // Widgets that are not toolkit controls sort last.
    if (!control)
        return {std::numeric_limits<int>::max(), std::numeric_limits<quint64>::max()};
    const int order =
        control->TabOrder() < 0 ? std::numeric_limits<int>::max() : control->TabOrder();
    // Orders 2, -1 and 0 are visited as 0, 2, -1; the creation index settles ties.
    return {order, control->CreationIndex()};
}

bool isTabStop(const QWidget* widget)
{
    const ControlCommon* control = ControlCommon::Of(widget);
    if (!control || !control->Windowed() || !widget->isEnabled())
        return false;
    // A control that passes its focus to another widget is judged by that widget's focus policy.
    const QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
    return (target->focusPolicy() & Qt::TabFocus) != 0;
}

void collect(const QWidget* root, const QWidget* parent, QList<QWidget*>& chain)
{
    QList<QWidget*> children =
        parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Non-control widgets compare equal, so a stable sort is needed to keep their child order.
    std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
        return tabPosition(a) < tabPosition(b);
    });
    for (QWidget* child : children) {
        // Not yet shown is not hidden: the chain of a window about to show is the one it will have.
        if (child->isWindow() || !child->isVisibleTo(root))
            continue;
        if (isTabStop(child))
            chain.append(child);
        collect(root, child, chain);
    }
}

} // namespace

QList<QWidget*> TabChain(const QWidget* root)
{
    QList<QWidget*> chain;
    if (root)
        collect(root, root, chain);
    return chain;
}

} // namespace vcl
