/*
 * Checks that sorting indices by 32-bit keys gives the permutation of a stable comparison sort.
 * Each key list runs through both overloads, with and without a caller's scratch; the first result
 * is compared with std::stable_sort and the second with the first. A separate test covers the
 * mapping from floats to keys, which must keep the order of the floats.
 */
#include "toolbox/StableOrderByKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace
{

std::vector<std::uint32_t> StableSortReference(const std::vector<std::uint32_t>& keys)
{
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    return order;
}

// The mask sets how many ties arise: 0x7 leaves eight values, so 300000 keys share each about
// 37500 times. The fixed seed repeats the same keys on every run.
std::vector<std::uint32_t> RandomKeys(std::size_t count, std::uint32_t mask, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint32_t> keys(count);
    for (std::uint32_t& key : keys)
        key = random() & mask;
    return keys;
}

} // namespace

// Large inputs are split into slices on several threads; ties across slice borders must keep index order.
TEST(StableOrderByKeyTest, MatchesAStableComparisonSort)
{
    struct Case
    {
        std::string name;
        std::vector<std::uint32_t> keys;
    };
    // The order matters for the shared scratch: only the last case, with 200000 keys, follows a
    // larger one.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"one", {7}},
        {"ties and extremes", {5, 0xFFFFFFFFu, 5, 0, 0xFFFFFFFFu, 0, 5}},
        {"many keys, few values", RandomKeys(300000, 0x7u, 1)},
        {"many keys, high bits only", RandomKeys(300000, 0xC0000000u, 2)},
        {"many keys, all bits", RandomKeys(300000, 0xFFFFFFFFu, 3)},
        {"many equal keys", std::vector<std::uint32_t>(200000, 42)},
    };
    // One scratch for all cases: what a larger case left in it must not reach a smaller one.
    CStableOrderScratch scratch;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The stale 99 must vanish, even for empty keys.
        std::vector<std::uint32_t> order = {99};
        StableOrderByKey(c.keys, order);
        EXPECT_EQ(StableSortReference(c.keys), order);
        std::vector<std::uint32_t> reused = {99};
        StableOrderByKey(c.keys, reused, scratch);
        EXPECT_EQ(order, reused) << "with a reused scratch";
    }
}

TEST(StableOrderByKeyTest, FloatKeysFollowTheFloatOrder)
{
    const std::vector<float> rising = {-INFINITY, -3.5e20f, -2.0f, -1e-30f, 0.0f,
                                       1e-38f,    1e-30f,   2.0f,  3.5e20f, INFINITY};
    for (std::size_t i = 1; i < rising.size(); ++i)
        EXPECT_LT(OrderedFloatKey(rising[i - 1]), OrderedFloatKey(rising[i]))
            << rising[i - 1] << " < " << rising[i];
}
