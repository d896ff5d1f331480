#pragma once

#include <exception>
#include <utility>

namespace vcl {

// What becomes of a failure that reaches the edge where an input event from Qt entered the
// toolkit: the silent abort ends the event quietly, anything else goes to the application's
// error handler (ApplicationServices), and the application goes on.
void HandleEventFailure(std::exception_ptr failure) noexcept;

// Runs the work an input event from Qt started (a click, a key, a focus change, an activation).
// No exception leaves it: none may enter Qt's event loop.
template <typename Work> void RunGuarded(Work&& work) noexcept
{
    try {
        std::forward<Work>(work)();
    } catch (...) {
        HandleEventFailure(std::current_exception());
    }
}

} // namespace vcl
