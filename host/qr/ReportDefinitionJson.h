#pragma once

#include "qr/ReportCatalog.h"

#include <QJsonObject>

namespace qr {

// The JSON form of a report code's definitions (docs/report-definitions.md). Reading checks every
// key and value and names the first fault in Portuguese (throws ReportError); writing gives what
// reading accepts.
class ReportDefinitionJson {
public:
    static constexpr int kFormatVersion = 1;

    // Letters of the ASCII range, digits and "_", not starting with a digit: the form of a field,
    // a parameter and a report code, so a code can never name a path.
    static bool isPlainName(const QString& text);

    static ReportCatalog read(const QJsonObject& root);
    static QJsonObject write(const ReportCatalog& catalog);
};

} // namespace qr
