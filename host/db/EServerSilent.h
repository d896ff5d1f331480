#pragma once

#include "db/EDatabaseError.h"

namespace db {

// A database server that did not answer within its time (the connect timeout): stopped, the
// network cut. Asking it anything more on the same thread would only wait as long again.
class EServerSilent : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

} // namespace db
