#pragma once

#include "vcl/MessagePresenter.h"

namespace vcl {

// Presents each message in a modal message box over the active window.
class MessageBoxPresenter : public MessagePresenter {
public:
    void show(Kind kind, const QString& title, const QString& text) override;
};

} // namespace vcl
