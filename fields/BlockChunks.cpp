#include "fields/BlockChunks.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace
{
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}
} // namespace

namespace BlockChunks
{

void* Take(std::size_t bytes)
{
    if (bytes < kLargeBytes)
        return ::operator new(bytes);
    // A mapping one huge page longer than needed holds an aligned run of whole huge pages; the ends beyond
    // it are given back at once.
    const std::size_t size = Rounded(bytes);
    void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const std::size_t tail = start + size + kHugePage - (aligned + size); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* chunk = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(chunk, size, MADV_HUGEPAGE); // only a hint: without huge pages the chunk works as well
#endif
    return chunk;
}

void Give(void* chunk, std::size_t bytes) noexcept
{
    if (!chunk)
        return;
    if (bytes < kLargeBytes)
        ::operator delete(chunk);
    else
        munmap(chunk, Rounded(bytes));
}

} // namespace BlockChunks
