#include "platform/RunPerSpecimen.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

bool RunPerSpecimen(int count, int threadCount, const std::function<void(int k)>& work,
                    const std::function<bool(int done)>& progress)
{
    if (threadCount <= 1 || count <= 1)
    {
        for (int k = 0; k < count; ++k)
        {
            work(k);
            if (!progress(k + 1))
                return false;
        }
        return true;
    }
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    int finished = 0;
    auto worker = [&]
    {
        for (int k = next++; k < count && !stop; k = next++)
        {
            work(k);
            std::lock_guard<std::mutex> lock(mutex);
            ++finished;
            changed.notify_one();
        }
    };
    std::vector<std::thread> threads;
    const int helpers = std::min(threadCount, count);
    for (int t = 0; t < helpers; ++t)
        threads.emplace_back(worker);
    bool go = true;
    int reported = 0;
    while (reported < count && go)
    {
        int done = 0;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return finished > reported; });
            done = finished;
        }
        for (; reported < done && go;)
            go = progress(++reported);
    }
    stop = !go;
    for (std::thread& t : threads)
        t.join();
    return go;
}
