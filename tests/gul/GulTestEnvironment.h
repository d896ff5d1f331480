#pragma once

#include "rtl/PackageLoader.h"
#include "vcl/RecordingPresenter.h"
#include "vcl/TApplication.h"

#include <memory>

// Loads _gul as the host does (the packages it requires first, every unit initialised) and
// records the messages the application would show in boxes.
class GulTestEnvironment {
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

    vcl::RecordingPresenter& messages() { return *messages_; }

private:
    vcl::RecordingPresenter* messages_ = nullptr;
};
