#pragma once

#include <QString>

class QWidget;

// The module family's "about" box.
namespace Sobre {

// The application's title and version, one to a line.
QString AboutText();

// Shows AboutText in a box over the parent, titled "Sobre" and the application's title.
void ShowAboutBox(QWidget* parent);

} // namespace Sobre
