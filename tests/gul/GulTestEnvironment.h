#pragma once

#include "PackageTestEnvironment.h"

// _gul loaded as the host loads it, with the messages recorded.
class GulTestEnvironment : public testsupport::PackageTestEnvironment {
public:
    GulTestEnvironment() : PackageTestEnvironment(QStringLiteral("_gul")) {}
};
