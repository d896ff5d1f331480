/*
 * Prepares the process a fuzz target runs in: the widget application is made once, then a package
 * is loaded and its message boxes go to a recorder.
 */
#include "FuzzHost.h"

#include "rtl/PackageLoader.h"
#include "vcl/RecordingPresenter.h"
#include "vcl/TApplication.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace fuzz {

void StartWidgetApplication(int* argc, char*** argv)
{
    if (QCoreApplication::instance())
        return;
    // Qt reads the platform name while QApplication is constructed, so this must come before the
    // next statement.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Reachable from here for the life of the process, as the application must be.
    static QApplication* application = new QApplication(*argc, *argv);
    Q_UNUSED(application);
}

vcl::RecordingPresenter& LoadPackage(const QString& name)
{
    rtl::PackageLoader::instance().load(name);
    auto presenter = std::make_unique<vcl::RecordingPresenter>();
    // Taken before the move, which leaves the unique_ptr empty.
    vcl::RecordingPresenter& recorder = *presenter;
    vcl::Application()->SetPresenter(std::move(presenter));
    return recorder;
}

void TellRefusal(const QString& message)
{
    if (qEnvironmentVariableIsSet("KSV_FUZZ_VERBOSE"))
        std::fprintf(stderr, "refused: %s\n", qPrintable(message));
}

} // namespace fuzz
