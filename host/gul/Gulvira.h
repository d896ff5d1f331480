#pragma once

#include "rtl/AnsiString.h"

// The host's signed-in state: who works, in which branch, and whether restricted to it. The
// application sets it at sign-in; screens only read it.

namespace Gulvira {

struct SignedInState {
    rtl::AnsiString operador; // the operator's code
    rtl::AnsiString filiProc; // the current branch's code
    bool moduFili = false;    // works restricted to the current branch
};

void SetSignedIn(const SignedInState& state);
// Back to nobody signed in: empty codes, not restricted.
void SignOut();

// True in branch-restricted mode.
bool ModuFili();
rtl::AnsiString FiliProc();
rtl::AnsiString Operador();

} // namespace Gulvira
