#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A property every input must keep. When it does not hold, the target stops the process with the
// reason, which libFuzzer (and the regression runner) report as a crash of that input.
inline void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", what);
    std::abort();
}

} // namespace fuzz
