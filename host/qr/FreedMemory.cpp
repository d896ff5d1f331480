#include "qr/FreedMemory.h"

#include <malloc.h>

namespace qr {

namespace {

#if defined(__GLIBC__)
// Blocks from this size up get mappings of their own, given back as soon as they are freed (a
// preview's page, the spool's buffers): the library's own starting size, kept there.
constexpr int kMappedFrom = 128 * 1024;
// The most an arena keeps free at its top. At the library's own start of 128 KiB, each page of a
// PDF gave memory back and took it again (a PDF of 2,501 pages took 5% more time).
constexpr int kKeptAtTop = 512 * 1024;
#endif

} // namespace

void KeepFreedMemoryReturnable()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
    mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
#endif
}

void ReleaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace qr
