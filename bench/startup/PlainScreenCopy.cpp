/*
 * Turns a live form into a flat JSON list and builds plain Qt widgets from such a list. The first
 * entry holds the form's title and size; the rest are its widgets, each parent ahead of its
 * children and named by them through an index. The two directions share the class names: what
 * qtClassOf writes is the key by which make picks a constructor. A change to the entry's keys or
 * to the order of the list must therefore be made on both sides.
 */
#include "PlainScreenCopy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <functional>

namespace {

// The first class of Qt's own up the widget's class chain (TLabel's is QLabel).
QString qtClassOf(const QWidget* widget)
{
    // Goes from the most derived class upwards, so the first match is the nearest one. A name with
    // a colon is passed over even if it starts with Q, since it belongs to a namespace.
    for (const QMetaObject* level = widget->metaObject(); level; level = level->superClass()) {
        const QByteArray name = level->className();
        if (name.startsWith('Q') && !name.contains(':'))
            return QString::fromLatin1(name);
    }
    return QStringLiteral("QWidget");
}

QString textOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    // The common base class covers push, tool and radio buttons and check boxes in one test.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    return {};
}

// Gives an empty list for anything but a combo box, and describeInto then writes no items key.
QStringList itemsOf(const QWidget* widget)
{
    QStringList items;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
    return items;
}

using Maker = std::function<QWidget*(const QJsonObject&, QWidget*)>;

// Fits widgets whose constructor takes a text and a parent. QToolButton and QComboBox have no such
// constructor, so the table gives them functions of their own.
template <typename Widget> Maker textMaker()
{
    return [](const QJsonObject& entry, QWidget* parent) {
        return new Widget(entry.value(QStringLiteral("text")).toString(), parent);
    };
}

const QHash<QString, Maker>& makers()
{
    static const QHash<QString, Maker> table{
        {QStringLiteral("QLabel"), textMaker<QLabel>()},
        {QStringLiteral("QRadioButton"), textMaker<QRadioButton>()},
        {QStringLiteral("QCheckBox"), textMaker<QCheckBox>()},
        {QStringLiteral("QPushButton"), textMaker<QPushButton>()},
        {QStringLiteral("QGroupBox"), textMaker<QGroupBox>()},
        {QStringLiteral("QLineEdit"), textMaker<QLineEdit>()},
        {QStringLiteral("QToolButton"),
         [](const QJsonObject& entry, QWidget* parent) {
             auto* button = new QToolButton(parent);
             button->setText(entry.value(QStringLiteral("text")).toString());
             return button;
         }},
        {QStringLiteral("QComboBox"),
         [](const QJsonObject& entry, QWidget* parent) {
             auto* combo = new QComboBox(parent);
             for (const QJsonValue item : entry.value(QStringLiteral("items")).toArray())
                 combo->addItem(item.toString());
             return combo;
         }},
    };
    return table;
}

QWidget* make(const QJsonObject& entry, QWidget* parent)
{
    // A class missing from the table, such as QFrame, becomes a bare QWidget: it keeps its place
    // and can hold children, but its text is dropped.
    const auto maker = makers().constFind(entry.value(QStringLiteral("class")).toString());
    QWidget* widget = maker == makers().constEnd() ? new QWidget(parent) : (*maker)(entry, parent);
    widget->setGeometry(entry.value(QStringLiteral("x")).toInt(),
                        entry.value(QStringLiteral("y")).toInt(),
                        entry.value(QStringLiteral("width")).toInt(),
                        entry.value(QStringLiteral("height")).toInt());
    // An explicit false keeps the widget hidden when build later shows the form; a true takes
    // effect on screen only at that moment.
    widget->setVisible(entry.value(QStringLiteral("visible")).toBool());
    return widget;
}

// Appends the widget, then its children, depth first. The index is the list's size before the
// append, so a group box that comes first is 0 with parent -1, and a label inside it is 1 with
// parent 0.
void describeInto(const QWidget* widget, int parent, QJsonArray& widgets)
{
    const int index = static_cast<int>(widgets.size());
    const QRect place = widget->geometry();
    // Visibility is asked relative to the top-level window, so it does not depend on that window
    // being shown, but a widget inside a hidden parent counts as hidden.
    QJsonObject entry{{QStringLiteral("class"), qtClassOf(widget)},
                      {QStringLiteral("parent"), parent},
                      {QStringLiteral("x"), place.x()},
                      {QStringLiteral("y"), place.y()},
                      {QStringLiteral("width"), place.width()},
                      {QStringLiteral("height"), place.height()},
                      {QStringLiteral("visible"), widget->isVisibleTo(widget->window())},
                      {QStringLiteral("text"), textOf(widget)}};
    const QStringList items = itemsOf(widget);
    if (!items.isEmpty())
        entry.insert(QStringLiteral("items"), QJsonArray::fromStringList(items));
    widgets.append(entry);
    // A combo box's or line edit's inner parts come with the plain widget itself.
    if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QLineEdit*>(widget))
        return;
    // Children that are windows of their own are left out, as they take no place inside the form.
    for (const QObject* child : widget->children())
        if (const auto* control = qobject_cast<const QWidget*>(child);
            control && !control->isWindow())
            describeInto(control, index, widgets);
}

} // namespace

QJsonArray PlainScreenCopy::describe(const QWidget* form)
{
    QJsonArray widgets;
    for (const QObject* child : form->children())
        if (const auto* control = qobject_cast<const QWidget*>(child);
            control && !control->isWindow())
            describeInto(control, -1, widgets);
    QJsonObject size{{QStringLiteral("class"), QStringLiteral("form")},
                     {QStringLiteral("title"), form->windowTitle()},
                     {QStringLiteral("width"), form->width()},
                     {QStringLiteral("height"), form->height()}};
    // Put in front only after the indices were given out, so the widget with index n stands at
    // position n + 1 of the array.
    widgets.prepend(size);
    return widgets;
}

QMdiSubWindow* PlainScreenCopy::build(const QJsonArray& widgets, QMdiArea* area)
{
    const QJsonObject size = widgets.at(0).toObject();
    auto* form = new QWidget;
    form->setFixedSize(size.value(QStringLiteral("width")).toInt(),
                       size.value(QStringLiteral("height")).toInt());
    // Holds the widgets alone, without the form's entry, so a recorded parent index applies to it
    // directly. Parents precede children in the list, so made.at(parent) already exists; -1 means
    // the form itself.
    QList<QWidget*> made;
    for (qsizetype i = 1; i < widgets.size(); ++i) {
        const QJsonObject entry = widgets.at(i).toObject();
        const int parent = entry.value(QStringLiteral("parent")).toInt();
        made.append(make(entry, parent < 0 ? form : made.at(parent)));
    }
    // The area wraps the form in a child window and owns it. The form's fixed size is what
    // adjustSize then fits the window around.
    auto* window = area->addSubWindow(form);
    window->setWindowTitle(size.value(QStringLiteral("title")).toString());
    window->adjustSize();
    form->show();
    window->show();
    window->raise();
    area->setActiveSubWindow(window);
    return window;
}
