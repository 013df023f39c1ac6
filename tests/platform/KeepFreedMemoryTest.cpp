#include "platform/KeepFreedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Each test runs in a process of its own, so the setting reaches no other test.
TEST(KeepFreedMemoryTest, LargeBlocksComeFromTheHeapAndStayWithTheProgramWhenFreed)
{
#if defined(__GLIBC__)
    Platform::KeepFreedMemory();
    // Mesh arrays of about a million entries, and of several million (above the library's own ceiling
    // for mapping blocks apart).
    for (const std::size_t bytes : {std::size_t{16} << 20, std::size_t{96} << 20})
    {
        SCOPED_TRACE(bytes);
        const std::size_t mappedBefore = mallinfo2().hblkhd;
        void* volatile block = std::malloc(bytes);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(mappedBefore, mallinfo2().hblkhd) << "the block was mapped apart from the heap";
        const std::size_t heapBefore = mallinfo2().arena;
        std::free(block);
        EXPECT_EQ(heapBefore, mallinfo2().arena) << "the freed block was handed back to the system";
    }
#else
    GTEST_SKIP() << "no allocator setting on this C library";
#endif
}
