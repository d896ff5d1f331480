#pragma once

#include <QList>

class QWidget;

namespace vcl {

// The controls below `root` that the Tab key visits, in the platform's order: depth first, the
// controls of each parent by TabOrder (those without one after the rest, in the order they were
// made), each container before its own controls. Hidden, disabled and untabbable controls are
// passed over, and so are the controls inside a hidden container.
QList<QWidget*> TabChain(const QWidget* root);

} // namespace vcl
