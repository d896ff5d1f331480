#pragma once

// Whether the process may be dumped (a core file, /proc/<pid>/mem to another process of the
// same user). Refused while it holds a secret in the clear, allowed again once the secret is
// wiped.
namespace CoreDumps {

void refuse();
void allow();
bool allowed();

} // namespace CoreDumps
