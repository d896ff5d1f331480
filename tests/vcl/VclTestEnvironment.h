#pragma once

#include "PackageTestEnvironment.h"

// _vcl loaded as the host loads it, with the messages recorded.
class VclTestEnvironment : public testsupport::PackageTestEnvironment {
public:
    VclTestEnvironment() : PackageTestEnvironment(QStringLiteral("_vcl")) {}
};
