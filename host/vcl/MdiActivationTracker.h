#pragma once

#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>

class QMdiArea;

namespace vcl {

// Raises OnActivate of the form in an MDI child window each time that window becomes the active
// child: when it opens, when the user or the code switches to it. QMdiArea also announces its
// active child again when the frame comes back after a dialog or another application, and a null
// child when the frame goes; neither is an activation, so only a change of child counts.
class MdiActivationTracker : public QObject {
    Q_OBJECT

public:
    explicit MdiActivationTracker(QMdiArea* area);

    // The window was hidden: when it becomes the active child again, that is an activation.
    void Forget(const QMdiSubWindow* window);

private:
    void activated(QMdiSubWindow* window);

    QPointer<QMdiSubWindow> current_;
};

} // namespace vcl
