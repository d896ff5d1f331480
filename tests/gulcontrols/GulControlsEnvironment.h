#pragma once

#include "TGulControlsForm.h"

#include "rtl/PackageLoader.h"
#include "vcl/RecordingPresenter.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QTest>

#include <memory>

// Loads _gul as the host does, records the messages the application would show in boxes, and
// makes the test window afresh for every test, active and ready for keys.
class GulControlsEnvironment {
public:
    void start()
    {
        rtl::PackageLoader::instance().load(QStringLiteral("_gul"));
        auto recorder = std::make_unique<vcl::RecordingPresenter>();
        messages_ = recorder.get();
        vcl::Application()->SetPresenter(std::move(recorder));
    }

    void stop()
    {
        messages_ = nullptr;
        rtl::PackageLoader::instance().unload(QStringLiteral("_gul"));
    }

    TGulControlsForm* openForm()
    {
        vcl::Application()->CreateForm(form_);
        if (!QTest::qWaitForWindowActive(form_))
            return nullptr;
        return form_;
    }

    void closeForm()
    {
        vcl::Application()->FreeForm(form_);
        form_ = nullptr;
        messages_->clear();
    }

    vcl::RecordingPresenter& messages() { return *messages_; }

    // Gives the control the focus as a click would, and forgets what that ran.
    static bool focus(QWidget* control)
    {
        control->setFocus(Qt::MouseFocusReason);
        return QTest::qWaitFor([control] { return QApplication::focusWidget() == control; });
    }

private:
    vcl::RecordingPresenter* messages_ = nullptr;
    TGulControlsForm* form_ = nullptr;
};
