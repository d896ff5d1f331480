#pragma once

#include "rtl/AnsiString.h"

#include <QString>

namespace testsupport {

// Parts of the screen's own definition, screen/forms/TfrmRatDespesa.xml, the file the module
// embeds, for tests of the host's parts that need what the screen gives them rather than a copy.

// The XML of the component of that name, from its opening tag to its closing one, with the
// components it holds; empty when the definition has none of that name.
QString screenComponentXml(const QString& name);

// The lines of a text property (SQL, SQL_IB, ...) of a component of the screen, as the
// definition holds them; empty when there is none.
rtl::AnsiStringList screenTextProperty(const QString& component, const QString& property);

} // namespace testsupport
