/*
 * Puts marked popup windows into Qt's accessibility tree. Marking sets a dynamic property on the
 * widget; the installed factory reads it when Qt asks for an object's interface and answers for
 * marked popups and for the application object. The application's interface appends the popups to
 * Qt's own children, and each popup names the application as its parent, so a walk agrees in both
 * directions. The popups are gathered anew at each call, so none is remembered after it hides.
 */
#include "vcl/AccessiblePopups.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QList>
#include <QWidget>

namespace vcl {

namespace {

constexpr char kAccessibleWindow[] = "vclAccessibleWindow";

bool isMarkedPopup(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->windowType() == Qt::Popup &&
           widget->property(kAccessibleWindow).toBool();
}

QList<QWidget*> shownPopups()
{
    QList<QWidget*> popups;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && isMarkedPopup(window))
            popups.append(window);
    }
    return popups;
}

// The application's windows as Qt lists them, then the marked popups that show.
class ApplicationWithPopups : public QAccessibleApplication {
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + static_cast<int>(shownPopups().size());
    }

    QAccessibleInterface* child(int index) const override
    {
        const int own = QAccessibleApplication::childCount();
        if (index < own)
            return QAccessibleApplication::child(index);
        const QList<QWidget*> popups = shownPopups();
        // A popup may have hidden since the caller took the count, so the index is checked against
        // the fresh list.
        if (index - own >= popups.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(popups.at(index - own));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int own = QAccessibleApplication::indexOfChild(child);
        if (own >= 0 || !child)
            return own;
        const auto popup = shownPopups().indexOf(qobject_cast<QWidget*>(child->object()));
        // With 2 children of Qt's own, the second popup (1 in the list) gets 2 + 1 = 3, which
        // child(3) turns back into popups.at(1).
        return popup < 0 ? -1 : QAccessibleApplication::childCount() + static_cast<int>(popup);
    }
};

// A marked popup: a window, a child of the application.
class AccessiblePopup : public QAccessibleWidget {
public:
    explicit AccessiblePopup(QWidget* popup) : QAccessibleWidget(popup, QAccessible::Window) {}

    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(qApp);
    }
};

QAccessibleInterface* accessibleOf(const QString& key, QObject* object)
{
    if (key == QLatin1String("QApplication") && object == qApp)
        return new ApplicationWithPopups;
    if (isMarkedPopup(object))
        return new AccessiblePopup(static_cast<QWidget*>(object));
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace

// Mark the popup before its accessible interface is first asked for: Qt caches one interface per
// object and won't ask the factory again.
void MarkAsAccessibleWindow(QWidget& popup, const QString& name)
{
    popup.setProperty(kAccessibleWindow, true);
    popup.setAccessibleName(name);
}

void InstallAccessiblePopups()
{
    QAccessible::installFactory(accessibleOf);
}

void RemoveAccessiblePopups()
{
    QAccessible::removeFactory(accessibleOf);
}

} // namespace vcl
