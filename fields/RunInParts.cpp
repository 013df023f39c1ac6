/*
 * Hands numbered parts to worker threads through a shared atomic counter while the calling thread
 * waits, asks the poll and passes a stop on through a shared flag. With one thread, or when none
 * can be started, the parts run in turn on the caller, where goOn asks the poll directly. Workers
 * report their end under the mutex, and the caller joins them all before it rethrows an exception
 * or returns.
 */
#include "fields/RunInParts.h"

#include "toolbox/CProgressPoll.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

bool CPartsGoOn::operator()() const
{
    return m_stop ? !m_stop->load(std::memory_order_relaxed) : CProgressPoll::GoOn(m_poll);
}

namespace
{
// What the part threads share with the calling thread.
struct CPartsRun
{
    std::atomic<bool> stop{false};
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    int finished = 0; // threads done
    std::exception_ptr exception;
};
} // namespace

bool RunInParts(int partCount, int threadCount, CProgressPoll* poll,
                const std::function<void(int part, const CPartsGoOn& goOn)>& work)
{
    const int threads = std::min(ResolveThreadCount(threadCount), partCount);
    const auto inOrder = [&]
    {
        const CPartsGoOn goOn(nullptr, poll);
        for (int part = 0; part < partCount && goOn(); ++part)
            work(part, goOn);
        // Asked once more after the loop, so a stop answer here gives false even when every part
        // ran.
        return CProgressPoll::GoOn(poll);
    };
    if (threads <= 1)
        return inOrder();
    CPartsRun run;
    const CPartsGoOn goOn(&run.stop, nullptr);
    const auto loop = [&]
    {
        std::exception_ptr exception;
        try
        {
            // Each increment yields a different part; with 3 parts on 2 threads, a draw of 3 or 4
            // ends that thread's loop.
            for (int part; !run.stop && (part = run.next++) < partCount;)
                work(part, goOn);
        }
        catch (...)
        {
            exception = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(run.mutex);
        if (exception)
        {
            run.stop = true;
            if (!run.exception)
                run.exception = exception;
        }
        ++run.finished;
        run.changed.notify_all();
    };
    std::vector<std::thread> workers;
    try
    {
        for (int t = 0; t < threads; ++t)
            workers.emplace_back(loop);
    }
    catch (const std::exception&)
    {
        // The system refused another thread (or the memory to list it): the ones started do the work.
    }
    if (workers.empty())
        return inOrder();
    const int started = static_cast<int>(workers.size());
    bool stopped = false;
    {
        std::unique_lock<std::mutex> lock(run.mutex);
        while (run.finished < started)
        {
            // The poll is asked without the lock, so workers can report their end meanwhile.
            lock.unlock();
            const bool going = stopped || CProgressPoll::GoOn(poll);
            lock.lock();
            if (!going)
                stopped = true, run.stop = true;
            run.changed.wait_for(lock, CProgressPoll::kInterval, [&] { return run.finished == started; });
        }
    }
    // The workers use run and loop, which live in this call's frame, so none may outlast it.
    for (std::thread& worker : workers)
        worker.join();
    if (run.exception)
        std::rethrow_exception(run.exception);
    return !stopped;
}
