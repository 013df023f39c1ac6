// Replaces the global operator new of the test program with one that can be told to fail. Without an active
// CScopedAllocationFailure it behaves like the library's own.
#include "AllocationFailure.h"

#include <cstdlib>
#include <new>

namespace
{

// -1: allocations succeed; otherwise the number of allocations that still succeed.
thread_local int t_successesLeft = -1;

} // namespace

CScopedAllocationFailure::CScopedAllocationFailure(int successes)
{
    t_successesLeft = successes;
}

CScopedAllocationFailure::~CScopedAllocationFailure()
{
    t_successesLeft = -1;
}

void* operator new(std::size_t size)
{
    if (t_successesLeft == 0)
        throw std::bad_alloc();
    if (t_successesLeft > 0)
        --t_successesLeft;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// The nothrow forms go through the same allocation, so that every block the replaced deletes free came from
// malloc (a sanitizer's own nothrow new would otherwise meet this free).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return operator new(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
