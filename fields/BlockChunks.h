#pragma once

#include <cstddef>

// Raw memory for the chunks of blocks of sparse grids. A large chunk comes straight from the system, in
// whole huge pages aligned to them where the system offers huge pages on request, so that the hundreds of
// megabytes of a fine lattice's grids cost a few thousand page faults rather than hundreds of thousands
// (which several threads filling grids at once pay for in the kernel, one after another). The memory of a
// large chunk reads as zero until written and is backed only where written; a small chunk comes from the
// heap, uninitialised. Thread-safe.
namespace BlockChunks
{
// Chunks of at least this many bytes come from the system.
constexpr std::size_t kLargeBytes = std::size_t{1} << 20;

// bytes of memory aligned for any block (bytes > 0). Throws std::bad_alloc when none can be had.
void* Take(std::size_t bytes);

// Gives back what Take(bytes) answered (null is ignored).
void Give(void* chunk, std::size_t bytes) noexcept;

// An allocator of large working arrays from Take, for the same reason as blocks.
template <typename T> struct Allocator
{
    using value_type = T;

    Allocator() = default;
    template <typename U> Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(Take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Give(p, n * sizeof(T)); }
    template <typename U> bool operator==(const Allocator<U>&) const noexcept { return true; }
};
} // namespace BlockChunks
