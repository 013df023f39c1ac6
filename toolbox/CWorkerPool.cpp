#include "toolbox/CWorkerPool.h"

#include "platform/MachineResources.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>

#if __has_include(<pthread.h>)
#include <pthread.h>
#endif

namespace Toolbox
{

// A job lives on the stack of the thread that called Run; every member is guarded by the pool's mutex. A
// worker touches a job only between claiming a slice and recording it as finished, and Run returns only
// once no slice is running, so the job outlives every use.
struct CWorkerPool::CJob
{
    CJob(const Work& work, std::size_t sliceCount) : work(work), sliceCount(sliceCount) {}

    const Work& work;
    std::size_t sliceCount;
    std::size_t next = 0;    // the first slice not claimed yet
    std::size_t running = 0; // claimed slices not finished yet
    bool queued = false;
    std::exception_ptr error;
    std::condition_variable idle; // signalled when running drops to 0
};

CWorkerPool::CWorkerPool(std::size_t workerCount)
{
    m_threads.reserve(workerCount);
    try
    {
        for (std::size_t i = 0; i < workerCount; ++i)
            m_threads.emplace_back([this] { WorkerLoop(); });
    }
    catch (const std::system_error&)
    {
        // The system refused another thread: the pool works with those it has, or on its callers alone.
    }
}

CWorkerPool::~CWorkerPool()
{
    Stop();
}

CWorkerPool& CWorkerPool::Shared()
{
    // Never destroyed, only stopped at exit, so that a call made during static destruction still finds it.
    // It lives in static storage and a stopped pool owns no memory: in a plug-in, whose exit handlers run
    // when it is unloaded, it then leaves nothing behind on the heap.
    alignas(CWorkerPool) static unsigned char storage[sizeof(CWorkerPool)];
    static CWorkerPool* const pool = []
    {
        // The cores the process may use (taskset, a container's limit): workers beyond them only wait.
        const int cores = std::max(1, Platform::UsableCores());
        auto* created = new (storage) CWorkerPool(static_cast<std::size_t>(cores - 1));
#if __has_include(<pthread.h>)
        // The mutex is held across fork, so that the child finds it free and the pool in a known state.
        pthread_atfork([] { Shared().m_mutex.lock(); }, [] { Shared().m_mutex.unlock(); },
                       []
                       {
                           Shared().ForgetWorkers();
                           Shared().m_mutex.unlock();
                       });
#endif
        return created;
    }();
    // Stops the pool at exit, or when the library holding this copy of the pool is unloaded. A static
    // object's destructor is registered with the library's own handle; a handler given to std::atexit
    // can outlive an unloaded plug-in under a runtime that intercepts atexit, and then be called into
    // unmapped code at exit.
    static const struct CStopAtExit
    {
        ~CStopAtExit() { Shared().Stop(); }
    } stopAtExit{};
    return *pool;
}

void CWorkerPool::Run(std::size_t sliceCount, const Work& work)
{
    CJob job{work, sliceCount};
    std::size_t helpers = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (sliceCount > 1 && !m_stopping && !m_threads.empty())
        {
            m_queue.push_back(&job);
            job.queued = true;
            helpers = std::min(sliceCount - 1, m_threads.size());
        }
    }
    for (std::size_t i = 0; i < helpers; ++i)
        m_wake.notify_one();

    std::unique_lock<std::mutex> lock(m_mutex);
    std::size_t slice = 0;
    while (Claim(job, slice))
    {
        lock.unlock();
        RunClaimed(job, slice);
        lock.lock();
    }
    job.idle.wait(lock, [&] { return job.running == 0; });
    if (job.error)
        std::rethrow_exception(job.error);
}

void CWorkerPool::Stop()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        threads.swap(m_threads);
        if (m_queue.empty()) // a job still queued is dequeued by its caller
            std::vector<CJob*>().swap(m_queue);
    }
    if (threads.empty())
        return;
    m_wake.notify_all();
    for (std::thread& thread : threads)
    {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

void CWorkerPool::ForgetWorkers()
{
    m_stopping = true;
    m_queue.clear();
    // The handles name threads of the parent: they can be neither joined nor detached here, so they are
    // kept for good, reachable from here so that a leak checker does not report them.
    static std::vector<std::thread>& forgotten = *new std::vector<std::thread>;
    for (std::thread& thread : m_threads)
        forgotten.push_back(std::move(thread));
    m_threads.clear();
}

void CWorkerPool::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        CJob& job = *m_queue.front();
        std::size_t slice = 0;
        if (!Claim(job, slice))
            continue;
        lock.unlock();
        RunClaimed(job, slice);
        lock.lock();
    }
}

bool CWorkerPool::Claim(CJob& job, std::size_t& slice)
{
    if (job.next >= job.sliceCount)
        return false;
    slice = job.next++;
    ++job.running;
    if (job.next == job.sliceCount)
        Dequeue(job);
    return true;
}

void CWorkerPool::RunClaimed(CJob& job, std::size_t slice)
{
    std::exception_ptr error;
    try
    {
        job.work(slice);
    }
    catch (...)
    {
        error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (error && !job.error)
    {
        // The first failure ends the job: slices not started are skipped.
        job.error = error;
        job.next = job.sliceCount;
        Dequeue(job);
    }
    if (--job.running == 0)
        job.idle.notify_one();
}

void CWorkerPool::Dequeue(CJob& job)
{
    if (!job.queued)
        return;
    m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &job));
    job.queued = false;
}

} // namespace Toolbox
