/*
 * Runs tasks on joinable threads and tracks each one through a finished flag shared with its
 * thread. Start and JoinAll both reap through JoinFinished, which joins just the threads whose
 * flag is set. The worker list has no lock, so calls that touch it must not overlap.
 */
#include "platform/CWorkerRegistry.h"

#include "platform/WorkerFailure.h"

#include <chrono>

namespace Platform
{

CWorkerRegistry::~CWorkerRegistry()
{
    StopAndJoin();
}

bool CWorkerRegistry::Start(Task task)
{
    JoinFinished();
    if (m_stop->load())
        return false;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The lambda holds its own references to both flags, so they live as long as the thread needs
    // them.
    std::thread thread(
        [task = std::move(task), finished, stop = m_stop]()
        {
            try
            {
                task(*stop);
            }
            catch (...)
            {
                ReportWorkerFailure("A background task", std::current_exception());
            }
            // Set after the catch, so a task that threw also counts as finished; otherwise JoinAll
            // would wait forever.
            finished->store(true);
        });
    m_workers.push_back(CWorker{std::move(thread), std::move(finished)});
    return true;
}

void CWorkerRegistry::RequestStop()
{
    m_stop->store(true);
}

void CWorkerRegistry::ResetStop()
{
    m_stop->store(false);
}

bool CWorkerRegistry::IsRunning() const
{
    for (const CWorker& worker : m_workers)
        if (!worker.finished->load())
            return true;
    return false;
}

void CWorkerRegistry::JoinAll(const Pump& pump)
{
    while (IsRunning())
    {
        if (pump)
            pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    JoinFinished();
}

void CWorkerRegistry::StopAndJoin(const Pump& pump)
{
    RequestStop();
    JoinAll(pump);
}

void CWorkerRegistry::JoinFinished()
{
    for (auto it = m_workers.begin(); it != m_workers.end();)
    {
        if (it->finished->load())
        {
            it->thread.join();
            it = m_workers.erase(it);
        }
        else
            ++it;
    }
}

} // namespace Platform
