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
    constexpr std::size_t kBytes = std::size_t{16} << 20; // a mesh array of about a million entries
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* volatile block = std::malloc(kBytes);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(mappedBefore, mallinfo2().hblkhd) << "the block was mapped apart from the heap";
    const std::size_t heapBefore = mallinfo2().arena;
    std::free(block);
    EXPECT_EQ(heapBefore, mallinfo2().arena) << "the freed block was handed back to the system";
#else
    GTEST_SKIP() << "no allocator setting on this C library";
#endif
}
