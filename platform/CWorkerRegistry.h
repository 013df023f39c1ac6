#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

namespace Platform
{

// The worker threads one owner started, kept joinable: the owner stops and joins them before it goes, so
// no worker outlives what it works on. A worker gets a stop flag that it polls at its own safe points.
class CWorkerRegistry
{
public:
    using Task = std::function<void(const std::atomic<bool>& stop)>;
    // Runs while a join waits, so that calls the workers queued for the waiting thread still run.
    using Pump = std::function<void()>;

    CWorkerRegistry() = default;
    // Stops and joins every worker (no pump).
    ~CWorkerRegistry();
    CWorkerRegistry(const CWorkerRegistry&) = delete;
    CWorkerRegistry& operator=(const CWorkerRegistry&) = delete;

    // Starts task on a new thread with a cleared stop flag; finished workers are joined first.
    // An exception that task lets out ends the task, not the program: it is reported to the user
    // (ReportWorkerFailure, "A background task failed: ...") and the worker counts as finished.
    // False (the task is not run) after StopAndJoin until ResetStop.
    bool Start(Task task);
    // Sets the stop flag that every running and later worker sees, and refuses new workers.
    void RequestStop();
    // Clears the stop flag so workers may start again.
    void ResetStop();
    // Waits until every worker has finished, calling pump meanwhile (every 2 ms), then joins them.
    void JoinAll(const Pump& pump = {});
    // RequestStop, then JoinAll.
    void StopAndJoin(const Pump& pump = {});
    // True while some worker has not finished.
    bool IsRunning() const;
    bool IsStopRequested() const { return m_stop->load(); }

private:
    struct CWorker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void JoinFinished();

    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    std::list<CWorker> m_workers;
};

} // namespace Platform
