#pragma once

#include "qr/ReportError.h"

namespace qr {

// A report code's definition file could not be used. The reason lets the report screen answer a
// missing file with its own keyed message while showing every other fault as it stands.
class DefinitionFileError : public ReportError {
public:
    enum class Reason {
        InvalidCode,
        Missing,
        Unreadable,
        Empty,
        TooLarge,
        Damaged,
        Invalid,
        Unwritable
    };

    DefinitionFileError(Reason reason, QString message);

    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

} // namespace qr
