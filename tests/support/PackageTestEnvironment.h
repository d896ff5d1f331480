#pragma once

#include "rtl/PackageLoader.h"
#include "vcl/RecordingPresenter.h"
#include "vcl/TApplication.h"

#include <QString>

#include <memory>

namespace testsupport {

// Loads a host package as the host does (the packages it requires first, every unit initialised)
// and records the messages the application would show in boxes. Header-only, so a test that
// links the package's library can use it without linking anything else.
class PackageTestEnvironment {
public:
    explicit PackageTestEnvironment(QString package) : package_(std::move(package)) {}

    void start()
    {
        rtl::PackageLoader::instance().load(package_);
        auto recorder = std::make_unique<vcl::RecordingPresenter>();
        messages_ = recorder.get();
        vcl::Application()->SetPresenter(std::move(recorder));
    }

    void stop()
    {
        messages_ = nullptr;
        rtl::PackageLoader::instance().unload(package_);
    }

    vcl::RecordingPresenter& messages() { return *messages_; }

private:
    QString package_;
    vcl::RecordingPresenter* messages_ = nullptr;
};

} // namespace testsupport
