#include "vcl/EventGuard.h"

#include "rtl/Exception.h"
#include "vcl/ApplicationServices.h"

#include <QtGlobal>

namespace vcl {

void HandleEventFailure(std::exception_ptr failure) noexcept
{
    try {
        std::rethrow_exception(failure);
    } catch (const rtl::EAbort&) {
        return;
    } catch (...) {
    }
    if (ApplicationServices* services = Services()) {
        services->HandleException(failure);
        return;
    }
    qWarning("vcl: a failure reached the event edge with no application to report it");
}

} // namespace vcl
