#include "fields/FieldsInOrder.h"

#include "toolbox/CProgressManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
// What a run saw: the items taken in order, and the most results alive at once (computing, or computed and
// not yet taken).
struct CSeen
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> taken;
    int alive = 0, mostAlive = 0, computeStarted = 0;
};
} // namespace

// Items are taken in order, and no more results exist at once than the window (or the threads, when the
// window is below them) lets.
TEST(FieldsInOrderTest, TakesInOrderWithinTheWindow)
{
    struct Case
    {
        int threads, window, most;
    };
    for (const Case c : {Case{1, 1, 1}, Case{1, 2, 2}, Case{2, 3, 3}, Case{4, 1, 4}, Case{3, 3, 3}})
    {
        CSeen seen;
        const int count = 12;
        const bool done = ComputeInOrder(
            count, c.threads, c.window, nullptr,
            [&](int, const CProgressManager&)
            {
                std::lock_guard<std::mutex> lock(seen.mutex);
                seen.mostAlive = std::max(seen.mostAlive, ++seen.alive);
                return true;
            },
            [&](int i, const CProgressManager&)
            {
                std::lock_guard<std::mutex> lock(seen.mutex);
                seen.taken.push_back(i);
                --seen.alive;
                return true;
            });
        EXPECT_TRUE(done);
        std::vector<int> expected(count);
        for (int i = 0; i < count; ++i)
            expected[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(expected, seen.taken) << c.threads << " threads, window " << c.window;
        EXPECT_LE(seen.mostAlive, c.most) << c.threads << " threads, window " << c.window;
    }
}

// A window one above the threads computes the next item while the one before is taken: take(0) sees
// compute(1) start (on one thread, with a window of one, it would wait for it in vain).
TEST(FieldsInOrderTest, AWindowAboveTheThreadsComputesTheNextWhileOneIsTaken)
{
    CSeen seen;
    bool overlapped = false;
    const bool done = ComputeInOrder(
        3, 1, 2, nullptr,
        [&](int, const CProgressManager&)
        {
            std::lock_guard<std::mutex> lock(seen.mutex);
            ++seen.computeStarted;
            seen.changed.notify_all();
            return true;
        },
        [&](int i, const CProgressManager&)
        {
            if (i == 0)
            {
                std::unique_lock<std::mutex> lock(seen.mutex);
                overlapped = seen.changed.wait_for(lock, std::chrono::seconds(30),
                                                   [&] { return seen.computeStarted >= 2; });
            }
            return true;
        });
    EXPECT_TRUE(done);
    EXPECT_TRUE(overlapped);
}
