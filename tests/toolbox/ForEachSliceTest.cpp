/*
 * Tests that ForEachSlice splits a count of items into slices, runs a callable on each and returns
 * when all are done. CollectSlices records the ranges themselves, to check their number and that
 * they join up. SlicedSum adds the item numbers instead, and comparing it with ExpectedSum shows
 * lost or repeated work when calls are nested, made from several threads, made after an exception
 * or repeated many times. Both helpers read their result right after the call, so they depend on
 * it waiting for its slices.
 */
#include "toolbox/ForEachSlice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Slices = std::vector<std::pair<std::size_t, std::size_t>>;

// The slices of one call, in order of their first item.
Slices CollectSlices(std::size_t count, std::size_t minSlice)
{
    // Slices may run on several threads at once, so the lock guards the vector; they may also
    // finish in any order, hence the sort afterwards.
    std::mutex mutex;
    Slices slices;
    ForEachSlice(count, minSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     std::lock_guard<std::mutex> lock(mutex);
                     slices.emplace_back(first, last);
                 });
    std::sort(slices.begin(), slices.end());
    return slices;
}

// The sum of 0 .. count - 1 computed slice by slice.
std::uint64_t SlicedSum(std::size_t count, std::size_t minSlice)
{
    std::atomic<std::uint64_t> sum{0};
    ForEachSlice(count, minSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     // Each slice sums into its own variable and touches the shared atomic once,
                     // not once per item.
                     std::uint64_t part = 0;
                     for (std::size_t i = first; i < last; ++i)
                         part += i;
                     sum += part;
                 });
    return sum;
}

std::uint64_t ExpectedSum(std::size_t count)
{
    // For 5 items, 0 + 1 + 2 + 3 + 4 = 5 * 4 / 2 = 10.
    return count == 0 ? 0 : std::uint64_t{count} * (count - 1) / 2;
}

} // namespace

TEST(ForEachSliceTest, SlicesCoverEveryItemOnce)
{
    // hardware_concurrency may return 0 when the number is unknown, which would make the upper
    // bound of the clamp below smaller than its lower one.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    struct Case
    {
        std::size_t count, minSlice;
    };
    const Case cases[] = {{0, 1},       {1, 1},       {5, 0},         {999, 1000},
                          {1999, 1000}, {2000, 1000}, {100003, 1000}, {1000000, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("count " + std::to_string(c.count) + ", minSlice " + std::to_string(c.minSlice));
        const Slices slices = CollectSlices(c.count, c.minSlice);
        // As many slices as the least size allows, but at least one and at most one per core. 1999
        // / 1000 gives 1 slice and 2000 / 1000 gives 2 if there are two cores; 999 / 1000 gives 0,
        // raised to 1. A least size of 0 counts as 1.
        const std::size_t expected =
            c.count == 0 ? 0
                         : std::clamp(c.count / std::max<std::size_t>(c.minSlice, 1), std::size_t{1}, cores);
        ASSERT_EQ(expected, slices.size());
        // The end of the previous slice: the next one must start exactly there, which rules out
        // gaps and overlaps.
        std::size_t next = 0;
        for (const auto& [first, last] : slices)
        {
            EXPECT_EQ(next, first);
            EXPECT_LT(first, last);
            // A lone slice may be shorter than the least size, as with 999 items and a least of
            // 1000.
            if (slices.size() > 1)
            {
                EXPECT_GE(last - first, c.minSlice);
            }
            next = last;
        }
        EXPECT_EQ(c.count, next);
    }
}

TEST(ForEachSliceTest, NestedCallsComplete)
{
    // Three levels: every outer slice starts inner calls while all threads may be busy with outer slices.
    constexpr std::size_t kOuter = 64;
    // Each outer item writes only its own element, so the vector needs no lock.
    std::vector<std::uint64_t> sums(kOuter);
    ForEachSlice(kOuter, 1,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t k = first; k < last; ++k)
                     {
                         std::atomic<std::uint64_t> sum{0};
                         ForEachSlice(16, 1,
                                      [&](std::size_t a, std::size_t b)
                                      {
                                          for (std::size_t j = a; j < b; ++j)
                                              sum += SlicedSum(10000 + k, 100);
                                      });
                         sums[k] = sum;
                     }
                 });
    // Each of the 16 inner items adds the same sum, however they were sliced.
    for (std::size_t k = 0; k < kOuter; ++k)
        EXPECT_EQ(16 * ExpectedSum(10000 + k), sums[k]) << "outer item " << k;
}

TEST(ForEachSliceTest, ConcurrentCallersGetTheirOwnResults)
{
    constexpr int kCallers = 6;
    constexpr int kCalls = 300;
    std::vector<int> wrong(kCallers, 0);
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t)
    {
        callers.emplace_back(
            [t, &wrong]
            {
                for (int call = 0; call < kCalls; ++call)
                {
                    // The count differs for every caller and call (t = 1, call = 0 gives 20300),
                    // so a result delivered to the wrong caller shows as a wrong sum.
                    const std::size_t count = 20000 + static_cast<std::size_t>(t * kCalls + call);
                    if (SlicedSum(count, 500) != ExpectedSum(count))
                        ++wrong[t];
                }
            });
    }
    // The joins must come before wrong is read, since the threads write to it.
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(std::vector<int>(kCallers, 0), wrong);
}

TEST(ForEachSliceTest, ExceptionReachesTheCaller)
{
    // 8000 items in slices of at least 1000: which slices throw, by their first item.
    const std::size_t slices = std::min<std::size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
    // With 8 slices the last starts at 8000 * 7 / 8 = 7000. With one slice it is 0, and the first
    // two cases coincide.
    const std::size_t lastFirst = 8000 * (slices - 1) / slices;
    const std::pair<const char*, std::function<bool(std::size_t)>> cases[] = {
        {"first slice", [](std::size_t first) { return first == 0; }},
        {"last slice", [=](std::size_t first) { return first == lastFirst; }},
        {"every slice", [](std::size_t) { return true; }},
    };
    for (const auto& [name, throws] : cases)
    {
        SCOPED_TRACE(name);
        EXPECT_THROW(ForEachSlice(8000, 1000,
                                  [&throws](std::size_t first, std::size_t)
                                  {
                                      if (throws(first))
                                          throw std::runtime_error("slice at " + std::to_string(first));
                                  }),
                     std::runtime_error);
        EXPECT_EQ(ExpectedSum(50000), SlicedSum(50000, 1000)) << "later calls must still work";
    }
}

// Calls too small to be worth a thread each, in a row: they must all complete, and the slices handed to
// other threads must find threads that served earlier calls (a thread's own counter goes past one).
TEST(ForEachSliceTest, ManySmallCallsReuseTheWorkers)
{
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> wrong{0};
    std::atomic<int> reusedElsewhere{0};
    for (int call = 0; call < 5000; ++call)
    {
        if (SlicedSum(2 * cores, 1) != ExpectedSum(2 * cores))
            ++wrong;
    }
    for (int call = 0; call < 200; ++call)
    {
        ForEachSlice(cores, 1,
                     [&](std::size_t, std::size_t)
                     {
                         // Lives as long as its thread, across calls. The caller's own thread is
                         // left out, as reuse is to be shown on other threads.
                         thread_local int served = 0;
                         ++served;
                         if (std::this_thread::get_id() != caller && served > 1)
                             ++reusedElsewhere;
                         // Long enough for the workers to take part.
                         std::this_thread::sleep_for(std::chrono::microseconds(200));
                     });
    }
    EXPECT_EQ(0, wrong.load());
    // On one core a call makes a single slice, so no other thread need take part.
    if (cores > 1)
    {
        EXPECT_GT(reusedElsewhere.load(), 0);
    }
}
