/*
 * Runs tasks on registered threads, turns their exceptions into a report and a follow-up on the UI
 * thread, and waits for them on destruction.
 */
#include "project/ui/CWorkerThreads.h"

#include "platform/UiThread.h"
#include "platform/WorkerFailure.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

CWorkerThreads::~CWorkerThreads()
{
    WaitForAll();
}

void CWorkerThreads::Start(std::function<void()> task, std::function<void()> onFailure)
{
    m_workers.Start(
        [task = std::move(task), onFailure = std::move(onFailure)](const std::atomic<bool>&)
        {
            // Caught inside the worker function, so that onFailure is sent while the worker still
            // counts as running.
            try
            {
                task();
            }
            catch (...)
            {
                Platform::ReportWorkerFailure("A background task", std::current_exception());
                if (onFailure)
                    Platform::SendToUiThread(onFailure);
            }
        });
}

bool CWorkerThreads::IsRunning() const
{
    return m_workers.IsRunning();
}

void CWorkerThreads::WaitForAll()
{
    m_workers.JoinAll(
        []()
        {
            // Without an application object there are no pending events to process.
            if (wxTheApp != nullptr)
                wxTheApp->ProcessPendingEvents();
        });
}
