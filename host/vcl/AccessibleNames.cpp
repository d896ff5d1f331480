/*
 * Derives accessible names for unnamed inputs and buttons from the labels, group boxes and hints
 * around them. Labels are first tied to inputs as buddies by their geometry, then inputs take
 * their names from group caption and buddy label. Buttons come last, because one that stands in an
 * input borrows that input's name. Positions are read as they are at the time of the call, so the
 * controls must already be placed.
 */
#include "vcl/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextEdit>

#include <limits>

namespace vcl {

namespace {

// How far a label's right edge may run into the control it names.
constexpr int kLabelOverlap = 2;

bool isInput(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

// A caption as it reads: no accelerator mark, no colon at its end.
QString plain(QString caption)
{
    // The lookahead spares a mark followed by another, so "&Nome" becomes "Nome" while "A&&B"
    // keeps one and becomes "A&B".
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    caption = caption.trimmed();
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}

// A hint without the key that stands for the control ("Pesquisar (F4)": "Pesquisar").
QString hintText(const QString& hint)
{
    // Only brackets at the very end go: "Abrir (novo) item" stays whole.
    static const QRegularExpression keyInBrackets(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    return QString(hint).remove(keyInBrackets).trimmed();
}

QString groupCaptionOf(const QWidget& widget)
{
    for (const QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        // The innermost group box decides, even when its title is empty; outer ones are not
        // consulted.
        if (const auto* group = qobject_cast<const QGroupBox*>(parent))
            return plain(group->title());
    }
    return {};
}

// Where the label's caption stands: a label wider than its text may reach under the input.
QRect captionPlace(const QLabel& label)
{
    QRect place = label.geometry();
    const int textWidth = label.fontMetrics().horizontalAdvance(plain(label.text()));
    // Only unwrapped, left-aligned text is taken to start at the left edge, so only then is the
    // rectangle cut: a label 200 wide with 60 of text counts as 60.
    if (!label.wordWrap() && (label.alignment() & Qt::AlignLeft) && textWidth < place.width())
        place.setWidth(textWidth);
    return place;
}

// The input a label stands before: to its right, its vertical middle within the input's height.
QWidget* inputBeside(const QLabel& label)
{
    const QWidget* parent = label.parentWidget();
    if (!parent)
        return nullptr;
    const QRect place = captionPlace(label);
    QWidget* nearest = nullptr;
    int nearestGap = std::numeric_limits<int>::max();
    for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect other = sibling->geometry();
        // With the caption's right edge at 69, an input starting at 67 still qualifies and one at
        // 66 does not.
        if (!isInput(sibling) || other.left() < place.right() - kLabelOverlap ||
            place.center().y() < other.top() || place.center().y() > other.bottom())
            continue;
        const int gap = other.left() - place.right();
        // The strict comparison keeps the first child found when two inputs are equally near.
        if (gap < nearestGap) {
            nearest = sibling;
            nearestGap = gap;
        }
    }
    return nearest;
}

QString joined(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return QStringLiteral("%1 %2").arg(first, second);
}

void linkLabels(const QList<QLabel*>& labels)
{
    for (QLabel* label : labels) {
        // A buddy set beforehand is kept, and a label without a caption is passed over, as it
        // could name nothing.
        if (label->buddy() || plain(label->text()).isEmpty())
            continue;
        if (QWidget* input = inputBeside(*label))
            label->setBuddy(input);
    }
}

void nameInputs(const QList<QWidget*>& widgets, const QList<QLabel*>& labels)
{
    for (QWidget* widget : widgets) {
        if (!isInput(widget) || !widget->accessibleName().isEmpty())
            continue;
        QString caption;
        for (const QLabel* label : labels) {
            // The loop runs on after a match, so of several labels with the same buddy the last in
            // the list supplies the caption.
            if (label->buddy() == widget)
                caption = plain(label->text());
        }
        const QString name = joined(groupCaptionOf(*widget), caption);
        if (!name.isEmpty())
            widget->setAccessibleName(name);
    }
}

void nameButtons(const QList<QWidget*>& widgets)
{
    for (QWidget* widget : widgets) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (!button || !button->accessibleName().isEmpty())
            continue;
        const QString text = plain(button->text());
        if (!text.isEmpty()) {
            // Other buttons with text are left alone, since Qt already offers that text as their
            // name.
            if (qobject_cast<QRadioButton*>(button))
                button->setAccessibleName(joined(groupCaptionOf(*button), text));
            continue;
        }
        const QString hint = hintText(button->toolTip());
        if (hint.isEmpty())
            continue;
        const QWidget* owner = button->parentWidget();
        // Relies on nameInputs having run. If the enclosing input is still nameless, the hint
        // alone becomes the name.
        const QString served =
            owner && isInput(owner) ? owner->accessibleName() : groupCaptionOf(*button);
        button->setAccessibleName(served.isEmpty() ? hint
                                                   : QStringLiteral("%1: %2").arg(hint, served));
    }
}

} // namespace

void NameForAssistiveTechnology(QWidget& window)
{
    // Both lists hold descendants at every depth, but not the window itself.
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    const QList<QLabel*> labels = window.findChildren<QLabel*>();
    linkLabels(labels);
    nameInputs(widgets, labels);
    nameButtons(widgets);
}

} // namespace vcl
