#pragma once

#include <exception>

class QMdiArea;
class QWidget;

namespace vcl {

// What the toolkit's controls and forms need of the application they run in: where a failure at
// the edge of an input event goes, whether hints show at all, and the MDI area that MDI child
// forms open in. The controls know the application only through this, handed to them by the
// application (TApplication puts itself in place while it is the application), never through
// its header, as Qt's widgets are given the services they use.
class ApplicationServices {
public:
    virtual ~ApplicationServices() = default;

    // Shows a failure that reached the edge of an input event; never throws.
    virtual void HandleException(std::exception_ptr failure) noexcept = 0;
    // False when the application keeps every control's hint back.
    virtual bool ShowHint() const = 0;
    // The area MDI child forms open in.
    virtual QMdiArea* MdiArea() = 0;
    // The MDI child window was hidden: showing it again activates it anew.
    virtual void ForgetActivation(const QWidget* window) = 0;
};

// The services in place; null while no application runs.
ApplicationServices* Services();
// Puts `services` in place (null for none) and gives back the ones it replaces. The services must
// outlive their time in place.
ApplicationServices* SetServices(ApplicationServices* services);

} // namespace vcl
