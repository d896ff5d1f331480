#pragma once

namespace qr {

// Lets the C library give freed memory back to the system as a process that runs reports goes
// on. By its default, each large block freed raises the size from which it trims an arena's free
// top (up to 64 MiB): from then on the free top of every thread's arena stays with the process,
// and malloc_trim takes back only the main arena's. Each run's thread left 1 to 2 MiB that way.
// With the sizes fixed (which also stops the library raising them), an arena keeps at most 512 KiB
// free at its top. Called once, first thing.
void KeepFreedMemoryReturnable();

// Hands the memory a finished run freed back to the system. The C library keeps what a run's
// threads freed (the spool's and the rows' buffers, a preview's pages) for later allocations, so
// the process stays as large as its largest run; a host that runs many reports, or closes
// previews, gives it back once each is over. Cheap: a few milliseconds.
void ReleaseFreedMemory();

} // namespace qr
