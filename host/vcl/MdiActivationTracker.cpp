/*
 * Turns QMdiArea's activation signal into DoActivate on the form inside the window, remembering
 * the current child so that a repeated announcement is passed over.
 */
#include "vcl/MdiActivationTracker.h"

#include "vcl/EventGuard.h"
#include "vcl/TForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace vcl {

MdiActivationTracker::MdiActivationTracker(QMdiArea* area) : QObject(area)
{
    connect(area, &QMdiArea::subWindowActivated, this, &MdiActivationTracker::activated);
}

void MdiActivationTracker::Forget(const QMdiSubWindow* window)
{
    if (current_ == window)
        current_.clear();
}

void MdiActivationTracker::activated(QMdiSubWindow* window)
{
    if (!window || window == current_)
        return;
    // Recorded before the handler runs, so a repeated signal raised during it is already
    // recognised.
    current_ = window;
    auto* form = qobject_cast<TForm*>(window->widget());
    if (!form)
        return;
    RunGuarded([form] { form->DoActivate(); });
}

} // namespace vcl
