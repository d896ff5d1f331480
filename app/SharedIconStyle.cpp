/*
 * Answers a request without an option from made_, filling it through the base style the first time
 * an icon is asked for in a direction.
 */
#include "SharedIconStyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

SharedIconStyle::SharedIconStyle(QStyle* base) : QProxyStyle(base)
{
}

QIcon SharedIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                    const QWidget* widget) const
{
    // An option may say how to draw it (its state, its size): made for it alone.
    if (option)
        return QProxyStyle::standardIcon(icon, option, widget);
    const Qt::LayoutDirection direction =
        widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    const QPair<int, int> key{int(icon), int(direction)};
    if (const auto found = made_.constFind(key); found != made_.cend())
        return found.value();
    QIcon made = QProxyStyle::standardIcon(icon, option, widget);
    made_.insert(key, made);
    return made;
}

void SharedIconStyle::install()
{
    QStyle* current = QApplication::style();
    // A new style of the same name, not the current one, which setStyle deletes when it puts this
    // one in its place.
    QStyle* base = current ? QStyleFactory::create(current->name()) : nullptr;
    QApplication::setStyle(new SharedIconStyle(base));
}
