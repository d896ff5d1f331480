// Feeds the bytes as a definition of the base report screen's class to a real screen object that
// already holds its own embedded definition, as a derived screen's definition is applied: new
// components, inherited ones updated, properties of every type (bitmaps as base64 BMP data,
// lists, references to its own components and to the shared data module, handlers), all on the
// offscreen platform. A definition that cannot be applied must fail with EDefinitionError and
// leave nothing behind; anything else is a fault.

#include "FuzzHost.h"

#include "frm/Dadosgerrel.h"
#include "gul/TdtmDBGeral.h"
#include "vcl/FormReader.h"
#include "vcl/RecordingPresenter.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartWidgetApplication(argc, argv);
    fuzz::LoadPackage(QStringLiteral("_frm"));
    // "dtmDBGeral.adcGeral" and the other references to the shared data module resolve to it,
    // unconnected; it lives until the process ends.
    static gul::TdtmDBGeral* dataModule = new gul::TdtmDBGeral();
    Q_UNUSED(dataModule);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto screen = std::make_unique<frm::TfrmDadosGerRel>();
    vcl::ReadComponentDefinitions(screen.get());
    try {
        vcl::ReadDefinition(screen.get(), fuzz::BytesOf(data, size),
                            QStringLiteral("fuzz-input.xml"));
    } catch (const vcl::EDefinitionError& refusal) {
        fuzz::TellRefusal(refusal.message());
    }
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
