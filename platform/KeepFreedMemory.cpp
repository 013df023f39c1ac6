#include "platform/KeepFreedMemory.h"

#include <cstdlib> // any C library header defines __GLIBC__ under glibc; tested before it, it is never set

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Platform
{

void KeepFreedMemory()
{
#if defined(__GLIBC__)
    // Fixing the thresholds also stops the library from moving them as blocks are freed.
    constexpr int kMapThreshold = 32 << 20; // the largest value the library accepts
    constexpr int kTrimThreshold = 512 << 20;
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    // Larger blocks too come from the heap instead of mappings of their own, which would be handed back
    // when freed and faulted in and zeroed anew by the next load of a large mesh (the library still maps
    // a block when the heap cannot grow).
    mallopt(M_MMAP_MAX, 0);
#endif
}

} // namespace Platform
