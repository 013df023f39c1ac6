#include "toolbox/PopulatePages.h"

#include "toolbox/AdviseHugePages.h"
#include "toolbox/ForEachSlice.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace
{

// Slices are whole huge pages, so that no two threads fault in the same one.
constexpr std::uintptr_t kChunk = std::uintptr_t{2} << 20;

// Smaller blocks are mostly in memory already (the program keeps the heap's freed memory:
// Platform::KeepFreedMemory), and the call would cost more than it saves.
constexpr std::size_t kMinimumBytes = std::size_t{32} << 20;

} // namespace

void Toolbox::PopulatePages(void* data, std::size_t bytes)
{
    AdviseHugePages(data, bytes); // first, so that the pages made are huge pages where possible
#ifdef MADV_POPULATE_WRITE
    if (!data || bytes < kMinimumBytes)
        return;
    // madvise takes page-aligned starts: the pages that hold any byte of the buffer.
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + bytes;
    const std::uintptr_t firstChunk = begin & ~(kChunk - 1);
    const std::size_t chunks = static_cast<std::size_t>((end - firstChunk + kChunk - 1) / kChunk);
    ForEachSlice(chunks, 1,
                 [&](std::size_t first, std::size_t last)
                 {
                     const std::uintptr_t from = std::max(begin, firstChunk + first * kChunk);
                     const std::uintptr_t to = std::min(end, firstChunk + last * kChunk);
                     // Fails harmlessly (EINVAL on older kernels): the pages then come on first write.
                     ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
                 });
#endif
}

void Toolbox::PopulatePagesHere(void* data, std::size_t bytes)
{
    AdviseHugePages(data, bytes);
#ifdef MADV_POPULATE_WRITE
    if (!data || bytes == 0)
        return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + bytes;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}
