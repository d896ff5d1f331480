#pragma once

#include "qr/TReportDesignerDialog.h"
#include "vcl/Components.h"
#include "vcl/FormReader.h"

#include <QObject>

namespace testsupport {

// Makes on `screen` the report designer dialog `rpddPadrao` as a report screen's definition makes
// it, its BeforeGetQueryParams bound to the screen's rpddPadraoBeforeGetQueryParams, and gives it
// back. Header-only, for tests that link _qr and _vcl.
inline qr::TReportDesignerDialog* ReadReportDialogDefinition(QObject* screen)
{
    vcl::ReadDefinition(screen,
                        "<definition class=\"ScreenStandIn\">\n"
                        "  <component class=\"TReportDesignerDialog\" name=\"rpddPadrao\">\n"
                        "    <property name=\"BeforeGetQueryParams\">"
                        "rpddPadraoBeforeGetQueryParams</property>\n"
                        "  </component>\n"
                        "</definition>\n",
                        "ScreenStandIn");
    return qobject_cast<qr::TReportDesignerDialog*>(vcl::FindComponent(screen, "rpddPadrao"));
}

} // namespace testsupport
