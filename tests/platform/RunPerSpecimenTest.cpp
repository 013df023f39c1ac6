/*
 * Checks how RunPerSpecimen spreads numbered items over threads, reports the count done to a
 * progress function, and ends. A run may complete, be stopped by a progress function that returns
 * false, or end with an exception from an item or from progress, which the caller then receives.
 */
#include "platform/RunPerSpecimen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

// An item that throws on a worker thread (as an allocation does when a large mesh exhausts memory) reaches
// the caller, never std::terminate; the items that finished before are reported, and the run stops early.
TEST(RunPerSpecimenTest, AnItemThatThrowsReachesTheCaller)
{
    for (const int threads : {1, 4})
    {
        SCOPED_TRACE(threads);
        // Atomic because items may run on several threads at once; the vector and the flag below
        // need no lock as long as progress runs on the calling thread, which the test also checks.
        std::atomic<int> ran{0};
        std::vector<int> reported;
        const std::thread::id caller = std::this_thread::get_id();
        bool progressOnCaller = true;
        EXPECT_THROW(RunPerSpecimen(
                         200, threads,
                         [&](int k)
                         {
                             ++ran;
                             if (k == 3)
                                 throw std::bad_alloc();
                             // Items of some length, so that the stop is seen before all are taken.
                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         },
                         [&](int done)
                         {
                             progressOnCaller = progressOnCaller && std::this_thread::get_id() == caller;
                             reported.push_back(done);
                             return true;
                         }),
                     std::bad_alloc);
        EXPECT_TRUE(progressOnCaller);
        EXPECT_LT(ran.load(), 200) << "items are no longer handed out after a failure";
        // Progress must count 1, 2, 3 and so on, with no gap or repeat, even when the run is cut
        // short.
        for (std::size_t i = 0; i < reported.size(); ++i)
            EXPECT_EQ(static_cast<int>(i) + 1, reported[i]);
        EXPECT_LT(reported.size(), 200u);
    }
}

TEST(RunPerSpecimenTest, EveryItemThrowingPassesOnOneAndProgressThatThrowsToo)
{
    // Several threads may throw at about the same time, yet only one exception can leave the call.
    EXPECT_THROW(RunPerSpecimen(
                     64, 8, [](int) { throw std::runtime_error("item"); }, [](int) { return true; }),
                 std::runtime_error);
    std::atomic<int> ran{0};
    EXPECT_THROW(RunPerSpecimen(
                     64, 8, [&](int) { ++ran; },
                     [](int done)
                     {
                         if (done == 2)
                             throw std::length_error("progress");
                         return true;
                     }),
                 std::length_error);
    // Progress throws at a count of 2, so at least two items have run; how many more had started
    // depends on timing.
    EXPECT_GE(ran.load(), 2);
}

TEST(RunPerSpecimenTest, AllItemsRunOnceAndAStopIsKept)
{
    // Built at its final size, because atomics can be neither copied nor moved when a vector
    // grows.
    std::vector<std::atomic<int>> runs(50);
    int last = 0;
    EXPECT_TRUE(RunPerSpecimen(
        50, 4, [&](int k) { ++runs[static_cast<std::size_t>(k)]; },
        [&](int done)
        {
            last = done;
            return true;
        }));
    EXPECT_EQ(50, last);
    for (const std::atomic<int>& r : runs)
        EXPECT_EQ(1, r.load());
    // Progress refuses from the fifth finished item on, and the false result tells the caller that
    // the run was stopped.
    EXPECT_FALSE(RunPerSpecimen(
        50, 4, [](int) {}, [](int done) { return done < 5; }));
}
