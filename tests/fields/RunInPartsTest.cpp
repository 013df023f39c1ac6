#include "fields/RunInParts.h"

#include "toolbox/CProgressManager.h"
#include "toolbox/CProgressPoll.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

namespace
{
constexpr int kParts = 40;
} // namespace

// Each part runs once, on threads as in order; an exception of a part reaches the caller.
TEST(RunInPartsTest, EveryPartRunsOnceAndAPartsExceptionReachesTheCaller)
{
    for (const int threads : {1, 3})
    {
        std::vector<std::atomic<int>> runs(kParts);
        EXPECT_TRUE(RunInParts(kParts, threads, nullptr, [&](int part, const CPartsGoOn&) { ++runs[part]; }));
        for (int part = 0; part < kParts; ++part)
            EXPECT_EQ(1, runs[part].load()) << threads << " threads, part " << part;

        EXPECT_THROW(RunInParts(kParts, threads, nullptr,
                                [](int part, const CPartsGoOn&)
                                {
                                    if (part == 7)
                                        throw std::bad_alloc();
                                }),
                     std::bad_alloc)
            << threads << " threads";
    }
}

// A stop answer of the poll ends a part that asks goOn: on threads through the flag (the poll is the calling
// thread's alone), in order through the poll itself; the answer is false.
TEST(RunInPartsTest, AStopAnswerEndsThePartsOnThreadsAndInOrder)
{
    for (const int threads : {1, 4})
    {
        int asked = 0;
        CProgressManager progress; // stops at its third question, once the parts are running
        progress.SetProgressCallback([](int, int, void* data) { return ++*static_cast<int*>(data) < 3; },
                                     &asked);
        CProgressPoll poll(&progress);
        std::atomic<int> started{0}, ended{0};
        const bool done = RunInParts(kParts, threads, &poll,
                                     [&](int, const CPartsGoOn& goOn)
                                     {
                                         ++started;
                                         EXPECT_EQ(threads == 1, goOn.Poll() == &poll);
                                         EXPECT_EQ(threads == 1, goOn.Stop() == nullptr);
                                         const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                                         while (goOn() && std::chrono::steady_clock::now() < deadline)
                                             std::this_thread::yield();
                                         if (!goOn())
                                             ++ended;
                                     });
        EXPECT_FALSE(done) << threads << " threads";
        EXPECT_TRUE(poll.IsStopped());
        EXPECT_EQ(started.load(), ended.load()) << threads << " threads";
        EXPECT_GE(started.load(), 1) << threads << " threads";
        EXPECT_LE(started.load(), threads) << "no part starts after the stop";
    }
}
