#include "vcl/TRadioButton.h"

#include "vcl/Components.h"
#include "vcl/EventGuard.h"

#include <QScopedValueRollback>

namespace vcl {

namespace {
ControlTraits radioButtonTraits()
{
    ControlTraits traits;
    traits.tabStop = false;
    traits.clicksItself = true;
    return traits;
}
} // namespace

TRadioButton::TRadioButton(QWidget* parent)
    : QRadioButton(parent), common_(this, radioButtonTraits())
{
    setAutoExclusive(true);
    connect(this, &QAbstractButton::toggled, this, &TRadioButton::toggledByQt);
}

rtl::AnsiString TRadioButton::Caption() const
{
    return rtl::AnsiString::fromUnicode(text());
}

void TRadioButton::SetCaption(const rtl::AnsiString& caption)
{
    setText(caption.toUnicode());
}

void TRadioButton::SetChecked(bool checked)
{
    if (checked == isChecked())
        return;
    {
        const QScopedValueRollback byCode(checkingByCode_, true);
        if (checked) {
            setChecked(true);
        } else {
            // Qt keeps one button of an exclusive group checked; the platform lets the code
            // uncheck them all.
            setAutoExclusive(false);
            setChecked(false);
            setAutoExclusive(true);
        }
    }
    if (checked && !IsLoading(this))
        common_.Click();
}

// Every change of the checked state, the siblings' unchecking included, passes here.
void TRadioButton::toggledByQt(bool checked)
{
    common_.SetTabStop(checked);
    if (!checked || checkingByCode_ || IsLoading(this))
        return;
    RunGuarded([this] { common_.Click(); });
}

} // namespace vcl
