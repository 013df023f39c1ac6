/*
 * Checks the 15-bit random generator, both as a CRandom15 object and through the process-wide
 * SeedRand15 and Rand15, for a known sequence, its range and its repeatability.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CRandom15Test, FollowsTheCStandardExampleSequence)
{
    // The first values of the C standard's example rand() after srand(1).
    const std::vector<int> expected = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    // No seed is given, so this also pins the starting state to that of seed 1.
    Platform::CRandom15 random;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], random.Next()) << "value " << i;

    random.Seed(1);
    EXPECT_EQ(expected[0], random.Next()) << "reseeding restarts the sequence";
}

TEST(CRandom15Test, CoversTheWholeFifteenBitRange)
{
    Platform::CRandom15 random(12345);
    int lowest = Platform::kRand15Max, highest = 0;
    // The fixed seed makes the outcome repeatable; a million draws over 32,768 values give each
    // end about 30 chances to appear.
    for (int i = 0; i < 1000000; ++i)
    {
        int value = random.Next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, Platform::kRand15Max);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_EQ(0, lowest);
    EXPECT_EQ(Platform::kRand15Max, highest);
}

TEST(CRandom15Test, ProcessGeneratorIsReproducibleAfterSeeding)
{
    Platform::SeedRand15(77);
    int first = Platform::Rand15();
    int second = Platform::Rand15();
    Platform::SeedRand15(77);
    EXPECT_EQ(first, Platform::Rand15());
    EXPECT_EQ(second, Platform::Rand15());
}
