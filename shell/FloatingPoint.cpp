/*
 * Clears the pending flags first, then masks the traps under glibc.
 */
#include "shell/FloatingPoint.h"

#include <cfenv>
#include <fenv.h>

void maskFloatingPointExceptions()
{
    std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}
