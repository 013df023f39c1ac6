#include "platform/RunPerSpecimen.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace
{

// What the workers share with the calling thread; every member but next and stop is guarded by mutex.
struct CShared
{
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    int finished = 0;
    int running = 0; // workers that have not left
    std::exception_ptr error;
};

// Takes items until none is left or stop is set; the first exception of an item is kept and stops the run.
void Work(CShared& shared, int count, const std::function<void(int k)>& work)
{
    for (int k = shared.next++; k < count && !shared.stop; k = shared.next++)
    {
        std::exception_ptr error;
        try
        {
            work(k);
        }
        catch (...)
        {
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (error)
        {
            if (!shared.error)
                shared.error = error;
            shared.stop = true;
        }
        else
            ++shared.finished;
        shared.changed.notify_one();
    }
    std::lock_guard<std::mutex> lock(shared.mutex);
    --shared.running;
    shared.changed.notify_one();
}

} // namespace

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
    CShared shared;
    std::vector<std::thread> threads;
    const int helpers = std::min(threadCount, count);
    try
    {
        for (int t = 0; t < helpers; ++t)
        {
            {
                std::lock_guard<std::mutex> lock(shared.mutex);
                ++shared.running;
            }
            threads.emplace_back(Work, std::ref(shared), count, std::cref(work));
        }
    }
    catch (const std::system_error&)
    {
        // The system refused another thread: the ones started do the work, or the caller alone.
        std::lock_guard<std::mutex> lock(shared.mutex);
        --shared.running;
    }
    if (threads.empty())
    {
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            ++shared.running;
        }
        Work(shared, count, work);
    }
    // Progress is reported here, on the calling thread; an exception of progress itself stops the workers
    // and is passed on once they have left, like the first exception of an item.
    bool go = true;
    std::exception_ptr progressError;
    int reported = 0;
    while (go && !progressError)
    {
        int done = 0;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.changed.wait(lock, [&] { return shared.finished > reported || shared.running == 0; });
            done = shared.finished;
            if (done == reported)
                break; // every worker has left: all items done, or one failed
        }
        try
        {
            for (; reported < done && go;)
                go = progress(++reported);
        }
        catch (...)
        {
            progressError = std::current_exception();
        }
    }
    shared.stop = true;
    for (std::thread& t : threads)
        t.join();
    if (shared.error)
        std::rethrow_exception(shared.error);
    if (progressError)
        std::rethrow_exception(progressError);
    return go;
}
