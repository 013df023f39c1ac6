#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Toolbox
{

// A fixed set of worker threads, started once, that run the slices of jobs handed to Run. The thread that
// calls Run runs slices of its own job too, and finishes every slice no worker has taken, so a job always
// completes: when the workers are busy (a call made from inside a slice, several callers at once), after
// Stop, and with no workers at all.
class CWorkerPool
{
public:
    using Work = std::function<void(std::size_t slice)>;

    // Starts workerCount threads (0 is allowed: Run then works on the calling thread alone).
    explicit CWorkerPool(std::size_t workerCount);
    // Stop.
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    // The pool shared by the program: one worker fewer than the cores the process may use, started at first
    // use and stopped at exit, after which Run works on the calling thread alone.
    static CWorkerPool& Shared();

    // Runs work(s) once for each s in 0 .. sliceCount - 1, on the calling thread and the idle workers, and
    // returns when all have finished. May be called from several threads at once, and from inside a slice.
    // work must be safe to run for different slices at once.
    // Throws the first exception a slice threw, once the slices already started have finished; slices not
    // started by then are skipped.
    void Run(std::size_t sliceCount, const Work& work);

    // Makes the workers leave once their current slice is done and joins them; later jobs run on their
    // callers alone. Safe to call more than once, and from a worker (which is then left to end by itself).
    void Stop();

private:
    struct CJob;

    void WorkerLoop();
    // Takes the next slice of job, or false when none is left. Call with m_mutex held.
    bool Claim(CJob& job, std::size_t& slice);
    // Runs one claimed slice and records it as finished.
    void RunClaimed(CJob& job, std::size_t slice);
    void Dequeue(CJob& job);
    // In the child of a fork, where the workers do not exist: later jobs run on their callers alone.
    void ForgetWorkers();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Jobs with slices not yet claimed, oldest first (a few at most). A vector, which holds no memory once
    // emptied and released, so that a stopped pool owns nothing.
    std::vector<CJob*> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace Toolbox
