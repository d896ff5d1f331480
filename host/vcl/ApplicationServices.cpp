/*
 * Keeps one process-wide pointer to the services, null at first; SetServices swaps it and returns
 * the former one, so a caller can restore it.
 */
#include "vcl/ApplicationServices.h"

namespace vcl {

namespace {
ApplicationServices*& inPlace()
{
    static ApplicationServices* services = nullptr;
    return services;
}
} // namespace

ApplicationServices* Services()
{
    return inPlace();
}

ApplicationServices* SetServices(ApplicationServices* services)
{
    ApplicationServices* const previous = inPlace();
    inPlace() = services;
    return previous;
}

} // namespace vcl
