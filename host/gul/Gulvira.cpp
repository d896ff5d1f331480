/*
 * Keeps one signed-in state for all callers, made at its first use and replaced whole, while the
 * getters give out copies of its fields.
 */
#include "gul/Gulvira.h"

namespace Gulvira {

namespace {

SignedInState& signedIn()
{
    static SignedInState state;
    return state;
}

} // namespace

void SetSignedIn(const SignedInState& state)
{
    signedIn() = state;
}

void SignOut()
{
    signedIn() = SignedInState();
}

bool ModuFili()
{
    return signedIn().moduFili;
}

rtl::AnsiString FiliProc()
{
    return signedIn().filiProc;
}

rtl::AnsiString Operador()
{
    return signedIn().operador;
}

} // namespace Gulvira
