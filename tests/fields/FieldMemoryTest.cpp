#include "fields/FieldMemory.h"
#include "fields/FieldsInOrder.h"

#include <gtest/gtest.h>

#include <limits>

#include <sched.h>

// Fields at once: as many as the memory left holds beside the sums, at least one and at most the threads
// and the meshes.
TEST(FieldMemoryTest, NoMoreFieldsAtOnceThanTheMemoryLeftHolds)
{
    const int size[3] = {300, 296, 232};
    const std::uint64_t field = EstimateFieldBytes(size), sums = EstimateSumsBytes(size);
    EXPECT_GT(field, 500ull << 20);
    EXPECT_LT(field, 2000ull << 20);
    const struct
    {
        int threads, meshes;
        std::uint64_t free;
        int atOnce;
    } cases[] = {
        {16, 16, std::numeric_limits<std::uint64_t>::max(), 16},
        {16, 3, std::numeric_limits<std::uint64_t>::max(), 3},
        {16, 16, sums + 4 * field, 4},
        {16, 16, sums + 4 * field - 1, 3},
        {16, 16, sums + field / 2, 1},
        {16, 16, 0, 1},
        {2, 16, sums + 4 * field, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.atOnce, FieldsAtOnce(c.threads, c.meshes, size, c.free))
            << c.threads << " threads, " << c.meshes << " meshes, " << c.free << " bytes";
}

// The threads of "one per core" are those the process may run on.
TEST(FieldMemoryTest, OnePerCoreCountsTheCoresTheProcessMayUse)
{
    cpu_set_t before;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(before), &before));
    cpu_set_t two;
    CPU_ZERO(&two);
    int kept = 0;
    for (int c = 0; c < CPU_SETSIZE && kept < 2; ++c)
        if (CPU_ISSET(c, &before))
            CPU_SET(c, &two), ++kept;
    ASSERT_EQ(0, sched_setaffinity(0, sizeof(two), &two));
    EXPECT_EQ(kept, ResolveThreadCount(0));
    EXPECT_EQ(5, ResolveThreadCount(5));
    ASSERT_EQ(0, sched_setaffinity(0, sizeof(before), &before));
    EXPECT_EQ(CPU_COUNT(&before), ResolveThreadCount(0));
}
