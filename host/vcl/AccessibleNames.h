#pragma once

class QWidget;

namespace vcl {

// Names the controls of a window for assistive technology (screen readers), as a person reading
// the window would, once its definitions have made and placed them. The captions shown stay as
// they are; a control that already has a name keeps it.
//
// - A label that names no control (no FocusControl) becomes the buddy of the edit or combo box
//   beside it: to its right, on its line, the nearest of its parent's.
// - An edit or combo box is named by the caption of the group box around it and its buddy label's
//   caption ("Vencimento" and "de": "Vencimento de"), a radio button by the group's caption and
//   its own ("Empresa Lista").
// - A button with no text is named by its hint, without the key in brackets, followed by what it
//   serves: the control it stands in ("Calendário: Vencimento de") or its group box
//   ("Pesquisar: Empresa").
void NameForAssistiveTechnology(QWidget& window);

} // namespace vcl
