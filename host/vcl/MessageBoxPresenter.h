#pragma once

#include "vcl/MessagePresenter.h"

namespace vcl {

// Presents each message in a modal message box over the active window; a notice goes to the
// status bar of the application's main window (the standard error where there is none).
class MessageBoxPresenter : public MessagePresenter {
public:
    void show(Kind kind, const QString& title, const QString& text) override;
    void notify(Kind kind, const QString& title, const QString& text) override;
};

} // namespace vcl
