// The joinable worker registry: every worker is joined before its owner goes, stop reaches running
// workers, and no worker starts once a stop was asked for.

#include "platform/CWorkerRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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
