#include "PreparedFrame.h"

#include "HostWindow.h"

#include <utility>

PreparedFrame::PreparedFrame(QString module) : module_(std::move(module))
{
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

std::unique_ptr<HostWindow> PreparedFrame::take()
{
    prepare();
    return std::move(window_);
}
