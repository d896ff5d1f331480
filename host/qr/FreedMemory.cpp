#include "qr/FreedMemory.h"

#include <malloc.h>

namespace qr {

void ReleaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace qr
