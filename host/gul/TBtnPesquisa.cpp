#include "gul/TBtnPesquisa.h"

#include "vcl/Components.h"

namespace gul {

TBtnPesquisa::TBtnPesquisa(QWidget* parent) : vcl::TSpeedButton(parent)
{
}

void TBtnPesquisa::SetAssociate(QWidget* associate)
{
    associate_ = associate;
    raise();
}

// A definition makes the controls in its own order, and the ones made later stand on top:
// once all of them exist, the button goes back above its siblings.
bool TBtnPesquisa::event(QEvent* event)
{
    if (event->type() == vcl::LoadedEventType())
        raise();
    return vcl::TSpeedButton::event(event);
}

} // namespace gul
