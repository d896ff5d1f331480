#pragma once

#include "rtl/PackageLoader.h"
#include "vcl/RecordingPresenter.h"
#include "vcl/TApplication.h"

#include <memory>

// Loads _vcl as the host does and records the messages the application would show in boxes.
class VclTestEnvironment {
public:
    void start()
    {
        rtl::PackageLoader::instance().load(QStringLiteral("_vcl"));
        auto recorder = std::make_unique<vcl::RecordingPresenter>();
        messages_ = recorder.get();
        vcl::Application()->SetPresenter(std::move(recorder));
    }

    void stop()
    {
        messages_ = nullptr;
        rtl::PackageLoader::instance().unload(QStringLiteral("_vcl"));
    }

    vcl::RecordingPresenter& messages() { return *messages_; }

private:
    vcl::RecordingPresenter* messages_ = nullptr;
};
