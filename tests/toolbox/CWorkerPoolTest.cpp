#include "toolbox/CWorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using Toolbox::CWorkerPool;
using namespace std::chrono_literals;

// A meeting of count threads: each arrives and waits until all have, or until the time is up (false), so
// that a test proves slices ran at the same time without hanging when they do not.
class CMeeting
{
public:
    explicit CMeeting(int count) : m_count(count) {}
    bool ArriveAndWait()
    {
        ++m_arrived;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (m_arrived.load() < m_count)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

private:
    const int m_count;
    std::atomic<int> m_arrived{0};
};

// Runs every slice of a job of sliceCount on pool and returns how often each ran.
std::vector<int> RunCounting(CWorkerPool& pool, std::size_t sliceCount)
{
    std::vector<std::atomic<int>> runs(sliceCount);
    pool.Run(sliceCount, [&](std::size_t s) { ++runs[s]; });
    return {runs.begin(), runs.end()};
}

} // namespace

TEST(CWorkerPoolTest, CallerAndWorkersRunSlicesAtOnce)
{
    CWorkerPool pool(3);
    CMeeting meeting(4);
    std::atomic<int> met{0};
    std::atomic<int> onCaller{0};
    const std::thread::id caller = std::this_thread::get_id();
    pool.Run(4,
             [&](std::size_t)
             {
                 met += meeting.ArriveAndWait() ? 1 : 0;
                 onCaller += std::this_thread::get_id() == caller ? 1 : 0;
             });
    EXPECT_EQ(4, met.load()) << "the three workers and the caller did not run the four slices together";
    EXPECT_EQ(1, onCaller.load());
}

// Every thread is busy in an outer slice when the nested jobs start, so each nested job must be finished
// by the slice that started it.
TEST(CWorkerPoolTest, NestedJobsCompleteWhenEveryThreadIsBusy)
{
    CWorkerPool pool(2);
    CMeeting meeting(3);
    std::atomic<int> met{0};
    std::vector<std::vector<int>> inner(3);
    pool.Run(3,
             [&](std::size_t s)
             {
                 met += meeting.ArriveAndWait() ? 1 : 0;
                 inner[s] = RunCounting(pool, 5);
             });
    EXPECT_EQ(3, met.load());
    for (const std::vector<int>& runs : inner)
        EXPECT_EQ(std::vector<int>(5, 1), runs);
}

TEST(CWorkerPoolTest, RunsOnTheCallerWithoutWorkersAndAfterStop)
{
    CWorkerPool none(0);
    EXPECT_EQ(std::vector<int>(6, 1), RunCounting(none, 6));
    EXPECT_TRUE(RunCounting(none, 0).empty());

    CWorkerPool stopped(2);
    EXPECT_EQ(std::vector<int>(6, 1), RunCounting(stopped, 6));
    stopped.Stop();
    stopped.Stop();
    const std::thread::id caller = std::this_thread::get_id();
    bool allOnCaller = true;
    stopped.Run(6, [&](std::size_t) { allOnCaller = allOnCaller && std::this_thread::get_id() == caller; });
    EXPECT_TRUE(allOnCaller);
}

TEST(CWorkerPoolTest, ExceptionOfASliceReachesTheCaller)
{
    // Thrown on a worker: both slices run at once, and the one away from the caller throws.
    CWorkerPool pool(1);
    CMeeting meeting(2);
    const std::thread::id caller = std::this_thread::get_id();
    EXPECT_THROW(pool.Run(2,
                          [&](std::size_t)
                          {
                              meeting.ArriveAndWait();
                              if (std::this_thread::get_id() != caller)
                                  throw std::runtime_error("worker");
                          }),
                 std::runtime_error);
    EXPECT_EQ(std::vector<int>(3, 1), RunCounting(pool, 3)) << "the pool must work after a failed job";

    // The slices after the failing one are not started (on the caller alone they run in order).
    CWorkerPool none(0);
    std::vector<int> runs(8, 0);
    try
    {
        none.Run(8,
                 [&](std::size_t s)
                 {
                     ++runs[s];
                     if (s == 3)
                         throw std::out_of_range("slice 3");
                 });
        ADD_FAILURE() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ("slice 3", error.what());
    }
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0}), runs);
}

// A child of fork has none of the shared pool's workers: its jobs must still finish, and exit must not wait
// for the missing workers.
TEST(CWorkerPoolTest, ForkedChildRunsJobsAndExits)
{
    EXPECT_EQ(std::vector<int>(16, 1), RunCounting(CWorkerPool::Shared(), 16));
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0)
    {
        const bool ok = RunCounting(CWorkerPool::Shared(), 16) == std::vector<int>(16, 1);
        std::exit(ok ? 0 : 3);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (waitpid(child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the child hung";
        }
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}
