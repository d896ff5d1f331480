#include "gul/TBtnPesquisa.h"

#include "gul/CodeList.h"
#include "gul/LookupReadWait.h"
#include "vcl/Components.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeyEvent>
#include <QStringList>
#include <QToolTip>

namespace gul {

namespace {
const QString kShortcutTip = QStringLiteral(" (F4)");
} // namespace

TBtnPesquisa::TBtnPesquisa(QWidget* parent) : vcl::TSpeedButton(parent)
{
}

void TBtnPesquisa::SetAssociate(QWidget* associate)
{
    if (associate_) {
        associate_->removeEventFilter(this);
        disconnect(associate_, nullptr, this, nullptr);
    }
    associate_ = associate;
    if (associate_) {
        associate_->installEventFilter(this);
        if (auto* button = qobject_cast<QAbstractButton*>(associate_.data()))
            connect(button, &QAbstractButton::toggled, this, &TBtnPesquisa::ChosenChanged);
        updateAssociateTip();
    }
    raise();
}

void TBtnPesquisa::ShowList(const rtl::AnsiString& list)
{
    shownCodes_ = SplitCodes(list);
    updateAssociateTip();
    emit ChosenChanged();
}

QString TBtnPesquisa::ChosenSummary() const
{
    const auto* button = qobject_cast<const QAbstractButton*>(associate_.data());
    if (shownCodes_.isEmpty() || (button && !button->isChecked()))
        return {};
    const QString caption = groupCaption();
    return caption.isEmpty() ? codesText() : QStringLiteral("%1: %2").arg(caption, codesText());
}

// A definition makes the controls in its own order, and the ones made later stand on top:
// once all of them exist, the button goes back above its siblings. Its hint then names the key
// that stands for a click.
bool TBtnPesquisa::event(QEvent* event)
{
    if (event->type() == vcl::LoadedEventType()) {
        raise();
        // Its screen may open the lookup's query itself, before the lookup.
        if (dataSource_)
            LookupReadWait::ReadAside(dataSource_->DataSet());
        if (associate_ && !toolTip().isEmpty() && !toolTip().endsWith(kShortcutTip))
            setToolTip(toolTip() + kShortcutTip);
    }
    return vcl::TSpeedButton::event(event);
}

// The Associate's tooltip tells the chosen codes whatever its ShowHint: it is the host's, not a
// hint of the definition's.
bool TBtnPesquisa::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != associate_)
        return vcl::TSpeedButton::eventFilter(watched, event);
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<const QHelpEvent&>(*event).globalPos(),
                           associate_->toolTip(), associate_);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    if (!startsLookup(static_cast<const QKeyEvent&>(*event)) || !isEnabled())
        return false;
    click();
    return true;
}

bool TBtnPesquisa::startsLookup(const QKeyEvent& key) const
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_F4)
        return modifiers == Qt::NoModifier;
    return key.key() == Qt::Key_Down && modifiers == Qt::AltModifier;
}

QString TBtnPesquisa::groupCaption() const
{
    for (const QWidget* widget = associate_ ? associate_->parentWidget() : parentWidget(); widget;
         widget = widget->parentWidget()) {
        if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            return group->title();
    }
    return {};
}

QString TBtnPesquisa::codesText() const
{
    QStringList codes;
    for (const rtl::AnsiString& code : shownCodes_)
        codes.append(code.toUnicode());
    return codes.join(QStringLiteral(", "));
}

void TBtnPesquisa::updateAssociateTip()
{
    if (!associate_)
        return;
    const QString tip = shownCodes_.isEmpty()
                            ? QStringLiteral("Nenhum código escolhido")
                            : QStringLiteral("Códigos escolhidos: %1").arg(codesText());
    associate_->setToolTip(tip);
    associate_->setAccessibleDescription(tip);
}

} // namespace gul
