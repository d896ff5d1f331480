#pragma once

// The runtime folder Qt asks for (XDG_RUNTIME_DIR) where the session gives none (a batch job, a
// container, a service): `ksv-runtime-<uid>` in the temporary folder, made readable by its owner
// alone when missing, and named in XDG_RUNTIME_DIR for this process. Called before the
// application object, so that Qt finds it instead of warning that the variable is unset. A
// folder of that name that is not this user's own, private directory (another user made it
// first, a link) is left alone and not named: Qt then warns and falls back as it would. Nothing
// is done when the session gives one.
void ChoosePrivateRuntimeFolder();
