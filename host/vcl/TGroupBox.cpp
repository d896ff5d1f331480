/*
 * Adapts QGroupBox: the caption is kept as the box's title, converted on each access, and the
 * traits given to common_ turn off its tab stop.
 */
#include "vcl/TGroupBox.h"

namespace vcl {

namespace {
ControlTraits groupBoxTraits()
{
    ControlTraits traits;
    traits.tabStop = false;
    traits.untabbedFocus = Qt::NoFocus;
    return traits;
}
} // namespace

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent), common_(this, groupBoxTraits())
{
}

rtl::AnsiString TGroupBox::Caption() const
{
    return rtl::AnsiString::fromUnicode(title());
}

void TGroupBox::SetCaption(const rtl::AnsiString& caption)
{
    setTitle(caption.toUnicode());
}

} // namespace vcl
