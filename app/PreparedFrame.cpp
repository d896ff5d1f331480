#include "PreparedFrame.h"

#include "HostWindow.h"

#include <QMenuBar>

#include <utility>

PreparedFrame::PreparedFrame(QString module) : module_(std::move(module))
{
    askPlatformAboutMenus();
}

PreparedFrame::~PreparedFrame() = default;

void PreparedFrame::prepare()
{
    if (window_)
        return;
    window_ = std::make_unique<HostWindow>();
    // A module that cannot be loaded is left for its opening, which tells why.
    if (!module_.isEmpty())
        window_->loadModule(module_);
}

// The frame's menu bar, when first made, has the platform ask D-Bus whether menus go to a
// global menu bar; without a session bus, libdbus starts a process (dbus-launch) to look for
// one. A process started while the hashing's 64 MiB are mapped makes every page of them
// copy-on-write, and the hashing then pays a fault for each of its writes: a third longer on a
// display without a session bus. The answer is kept for the whole process, so a menu bar made
// and dropped here, before the sign-in, asks it while nothing is being hashed.
void PreparedFrame::askPlatformAboutMenus()
{
    const QMenuBar probe;
}

std::unique_ptr<HostWindow> PreparedFrame::take()
{
    prepare();
    return std::move(window_);
}
