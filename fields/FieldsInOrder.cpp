/*
 * Spreads the computing of numbered items over worker threads while the calling thread consumes
 * the results strictly by index. Workers draw indices from a shared counter, record the outcome
 * per item and wait whenever they are a full window ahead of the consumer; the consumer waits for
 * its next item, takes it and thereby lets the window move on. One mutex and one condition
 * variable carry both waits, and a stop flag ends them early. When one result at a time is enough,
 * or no thread can be started, a plain loop does the same work.
 */
#include "fields/FieldsInOrder.h"

#include "toolbox/CProgressManager.h"
#include "platform/MachineResources.h"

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

// What the workers share with the calling thread; guarded by mutex but for stop.
struct CRun
{
    const CProgressManager* progress = nullptr;
    CProgressManager shared;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;  // the next item to compute
    int taken = 0; // items taken
    std::vector<int> state; // per item: 0 waiting or running, 1 computed, 2 failed
    std::vector<std::exception_ptr> errors;
    std::mutex progressMutex; // one question at a time to the given manager
};

enum
{
    kPending = 0,
    kComputed = 1,
    kFailed = 2
};

// The shared manager's callback: step plus the items taken, passed on one at a time; stop once stopped.
bool Forward(int step, int total, void* data)
{
    CRun& run = *static_cast<CRun*>(data);
    if (run.stop)
        return false;
    // The count is copied and the mutex released before the given manager is asked, so a slow
    // callback does not hold up workers that record results.
    int taken = 0;
    {
        std::lock_guard<std::mutex> lock(run.mutex);
        taken = run.taken;
    }
    std::lock_guard<std::mutex> lock(run.progressMutex);
    if (run.stop)
        return false; // stopped while this question waited
    if (run.progress && !run.progress->SetProgress(std::min(step + taken, total), total))
        run.stop = true;
    return !run.stop;
}

void Work(CRun& run, int count, int window,
          const std::function<bool(int i, const CProgressManager& shared)>& compute)
{
    for (;;)
    {
        int i = 0;
        {
            std::unique_lock<std::mutex> lock(run.mutex);
            // With a window of 5 and nothing taken, items 0 to 4 are handed out and item 5 waits
            // until taken is 1.
            run.changed.wait(lock, [&] { return run.stop || run.next >= count || run.next < run.taken + window; });
            if (run.stop || run.next >= count)
                return;
            i = run.next++;
        }
        bool done = false;
        std::exception_ptr error;
        try
        {
            // Runs without the mutex, which Forward locks itself when compute asks about progress.
            done = compute(i, run.shared);
        }
        catch (...)
        {
            // An exception leaving a thread's function would end the process, so it is kept for
            // the calling thread.
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(run.mutex);
        run.state[i] = done ? kComputed : kFailed;
        run.errors[i] = error;
        if (!done)
            run.stop = true;
        // Also wakes waiters after Forward has set stop, which it does without notifying.
        run.changed.notify_all();
    }
}

} // namespace

int ResolveThreadCount(int threadCount)
{
    if (threadCount > 0)
        return threadCount;
    return Platform::UsableCores();
}

bool ComputeInOrder(int count, int threadCount, int window, const CProgressManager* progress,
                    const std::function<bool(int i, const CProgressManager& shared)>& compute,
                    const std::function<bool(int i, const CProgressManager& shared)>& take)
{
    CRun run;
    run.progress = progress;
    run.shared.SetProgressCallback(Forward, &run);
    const auto inOrder = [&]
    {
        for (int i = 0; i < count; ++i)
        {
            if (!compute(i, run.shared) || !take(i, run.shared))
                return false;
            std::lock_guard<std::mutex> lock(run.mutex);
            ++run.taken;
        }
        return true;
    };
    const int threads = std::min(ResolveThreadCount(threadCount), count);
    // For example, 4 threads, a window of 5 and 10 items give 5; a count of 0 gives 0 and the
    // plain loop answers true.
    const int results = std::min(std::max(window, threads), count);
    if (results <= 1)
        return inOrder();
    run.state.assign(static_cast<std::size_t>(count), kPending);
    run.errors.assign(static_cast<std::size_t>(count), nullptr);
    std::vector<std::thread> workers;
    try
    {
        for (int t = 0; t < threads; ++t)
            workers.emplace_back(Work, std::ref(run), count, results, std::cref(compute));
    }
    catch (const std::exception&)
    {
        // The system refused another thread (or the memory to list it): the ones started do the work.
    }
    if (workers.empty())
        return inOrder();
    bool going = true;
    std::exception_ptr error;
    for (int i = 0; i < count && going; ++i)
    {
        int state = kPending;
        {
            std::unique_lock<std::mutex> lock(run.mutex);
            // Indices are handed out in order, so after a stop an item below next still gets its
            // result, while one at or above it never will and stays pending.
            run.changed.wait(lock, [&] { return run.state[i] != kPending || (run.stop && run.next <= i); });
            state = run.state[i];
            error = run.errors[i];
        }
        going = state == kComputed && !error;
        if (going)
        {
            try
            {
                going = take(i, run.shared);
            }
            catch (...)
            {
                // Held back until the workers are joined: they refer to run on this stack, and
                // destroying a joinable thread ends the process.
                error = std::current_exception();
                going = false;
            }
        }
        std::lock_guard<std::mutex> lock(run.mutex);
        if (going)
            ++run.taken;
        else
            run.stop = true;
        run.changed.notify_all();
    }
    for (std::thread& worker : workers)
        worker.join();
    if (error)
        std::rethrow_exception(error);
    return going;
}
