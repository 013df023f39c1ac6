#include "platform/KeepFreedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// A block of some megabytes comes from the heap, which keeps it when freed, instead of a mapping of its
// own that the system takes back at once (the library's default for blocks above 128 KiB).
TEST(KeepFreedMemoryTest, LargeBlocksComeFromTheHeap)
{
#if defined(__GLIBC__)
    Platform::KeepFreedMemory();
    const auto mappedBefore = mallinfo2().hblks;
    void* block = std::malloc(8 << 20);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(mappedBefore, mallinfo2().hblks) << "an 8 MiB block was mapped on its own";
    std::free(block);
#else
    GTEST_SKIP() << "the C library has no such setting";
#endif
}
