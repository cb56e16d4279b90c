/*
 * Fixes glibc's malloc thresholds: trim at 64 MiB, mmap at 32 MiB.
 */
#include "run/ClassMemory.h"

#include <malloc.h>

void keepClassMemoryAlike()
{
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
}
