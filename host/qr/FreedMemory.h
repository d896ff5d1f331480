#pragma once

namespace qr {

// Hands the memory a finished run freed back to the system. The C library keeps what a run's
// threads freed (the spool's and the rows' buffers, a preview's pages) for later allocations, so
// the process stays as large as its largest run; a host that runs many reports, or closes
// previews, gives it back once each is over. Cheap: a few milliseconds.
void ReleaseFreedMemory();

} // namespace qr
