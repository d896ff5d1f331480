#pragma once

#include <QJsonArray>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The floor of the screen's making: the same widgets made by plain Qt code. describe() notes
// the form's widgets (each one's nearest Qt class, its parent, place, size and text); build()
// makes them again in a new MDI child window of the same size, which it shows as the screen's
// window is shown. Neither the definitions, the fonts and glyphs nor the handlers are there:
// that is the work the floor leaves out.
class PlainScreenCopy {
public:
    static QJsonArray describe(const QWidget* form);
    static QMdiSubWindow* build(const QJsonArray& widgets, QMdiArea* area);
};
