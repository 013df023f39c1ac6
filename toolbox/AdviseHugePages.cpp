#include "toolbox/AdviseHugePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace
{

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// Smaller buffers come from the reused heap or gain too little to be worth the call.
constexpr std::size_t kMinimumBytes = std::size_t{2} << 20;

} // namespace

void Toolbox::AdviseHugePages(const void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (!data || bytes < kMinimumBytes)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
