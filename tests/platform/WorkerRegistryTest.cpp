// The joinable worker registry: every worker is joined before its owner goes, stop reaches running
// workers, and no worker starts once a stop was asked for.

#include "platform/CWorkerRegistry.h"

#include "platform/Reporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

TEST(WorkerRegistryTest, StopReachesRunningWorkersAndJoinWaitsForAll)
{
    std::atomic<int> finished{0};
    std::atomic<int> pumped{0};
    {
        Platform::CWorkerRegistry workers;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(workers.Start(
                [&](const std::atomic<bool>& stop)
                {
                    while (!stop.load())
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    ++finished;
                }));
        EXPECT_TRUE(workers.IsRunning());
        workers.StopAndJoin([&] { ++pumped; });
        EXPECT_EQ(3, finished.load());
        EXPECT_FALSE(workers.IsRunning());
        EXPECT_GT(pumped.load(), 0);

        // Refused while stopped, accepted again after a reset.
        EXPECT_FALSE(workers.Start([&](const std::atomic<bool>&) { ++finished; }));
        workers.ResetStop();
        EXPECT_TRUE(workers.Start([&](const std::atomic<bool>&) { ++finished; }));
    }
    // The destructor joined the last one.
    EXPECT_EQ(4, finished.load());
}

TEST(WorkerRegistryTest, FinishedWorkersAreJoinedAsNewOnesStart)
{
    Platform::CWorkerRegistry workers;
    std::atomic<int> runs{0};
    for (int i = 0; i < 50; ++i)
        workers.Start([&](const std::atomic<bool>&) { ++runs; });
    workers.JoinAll();
    EXPECT_EQ(50, runs.load());
    EXPECT_FALSE(workers.IsRunning());
}

// A task that throws ends as finished and is reported to the user as an error, never std::terminate; the
// registry goes on taking workers.
TEST(WorkerRegistryTest, ATaskThatThrowsIsReportedAndCountsAsFinished)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    Platform::CWorkerRegistry workers;
    ASSERT_TRUE(workers.Start([](const std::atomic<bool>&) { throw std::bad_alloc(); }));
    ASSERT_TRUE(
        workers.Start([](const std::atomic<bool>&) { throw std::runtime_error("The blob is gone"); }));
    ASSERT_TRUE(workers.Start([](const std::atomic<bool>&) { throw 7; }));
    workers.JoinAll();
    EXPECT_FALSE(workers.IsRunning());
    std::vector<std::string> texts = reporter.Texts();
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ((std::vector<std::string>{"A background task failed: The blob is gone.",
                                        "A background task failed: an unknown error.",
                                        "A background task failed: there is not enough memory."}),
              texts);
    for (const Platform::CMessage& message : reporter.Messages())
        EXPECT_EQ(Platform::MessageIcon::Error, message.icon);
    std::atomic<int> runs{0};
    ASSERT_TRUE(workers.Start([&](const std::atomic<bool>&) { ++runs; }));
    workers.JoinAll();
    EXPECT_EQ(1, runs.load());
}
