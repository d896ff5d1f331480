/*
 * Sets and reads the process's dumpable flag through prctl; calls do not nest.
 */
#include "CoreDumps.h"

#include <sys/prctl.h>

namespace CoreDumps {

void refuse()
{
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void allow()
{
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
}

bool allowed()
{
    return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1;
}

} // namespace CoreDumps
