#pragma once

#include <QString>

namespace vcl {

// Shows a message to the person using the application. The application presents through a
// message box; tests and batch runs put a recorder in its place.
class MessagePresenter {
public:
    enum class Kind { Information, Warning, Error };

    virtual ~MessagePresenter() = default;
    virtual void show(Kind kind, const QString& title, const QString& text) = 0;
    // Tells something the person should know that asks for no answer and stops nothing: no
    // window waits for them (nor for a script).
    virtual void notify(Kind kind, const QString& title, const QString& text) = 0;
};

} // namespace vcl
