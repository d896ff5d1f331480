#include "vcl/ControlHint.h"

#include "vcl/ApplicationServices.h"

#include <QWidget>

namespace vcl {

namespace {
// The part of a hint before "|": the platform keeps a long hint after it for a status bar.
QString shortHint(const rtl::AnsiString& hint)
{
    const QString text = hint.toUnicode();
    return text.section(QLatin1Char('|'), 0, 0);
}
} // namespace

void ControlHint::SetHint(const rtl::AnsiString& hint)
{
    hint_ = hint;
    control_->setToolTip(shortHint(hint));
}

bool ControlHint::ShowHint() const
{
    if (!parentShowHint_)
        return showHint_;
    const ControlHint* parent = parentOf_(control_);
    return parent ? parent->ShowHint() : showHint_;
}

void ControlHint::SetShowHint(bool showHint)
{
    showHint_ = showHint;
    parentShowHint_ = false;
}

void ControlHint::SetParentShowHint(bool parentShowHint)
{
    if (parentShowHint_ && !parentShowHint)
        showHint_ = ShowHint();
    parentShowHint_ = parentShowHint;
}

bool ControlHint::HoldsBackToolTip() const
{
    const ApplicationServices* services = Services();
    return !ShowHint() || (services && !services->ShowHint());
}

} // namespace vcl
