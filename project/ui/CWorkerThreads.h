#pragma once

#include "platform/CWorkerRegistry.h"

#include <functional>

// The worker threads a window started. Each worker runs its task and then marks itself finished; the
// window waits for all of them before it goes (WaitForAll), handling the calls the workers send to the UI
// thread meanwhile, so a worker that waits for an answer is never left waiting.
class CWorkerThreads
{
public:
    CWorkerThreads() = default;
    // Waits for every worker.
    ~CWorkerThreads();
    CWorkerThreads(const CWorkerThreads&) = delete;
    CWorkerThreads& operator=(const CWorkerThreads&) = delete;

    // Starts task on a new thread. Finished workers are joined first. An exception that task lets out is
    // reported to the user; then onFailure, when given, runs on the UI thread (sent, before the worker
    // counts as finished), so that the starter ends what it began as when the task itself fails.
    void Start(std::function<void()> task, std::function<void()> onFailure = {});
    // Processes the UI thread's pending calls until every worker has finished, then joins them. UI thread.
    void WaitForAll();
    // True while some worker has not finished.
    bool IsRunning() const;

private:
    Platform::CWorkerRegistry m_workers;
};
