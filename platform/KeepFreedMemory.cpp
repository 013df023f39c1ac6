#include "platform/KeepFreedMemory.h"

// Any standard header brings the C library's feature macros; without one __GLIBC__ is undefined below and
// the function does nothing.
#include <cstddef>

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
#endif
}

} // namespace Platform
