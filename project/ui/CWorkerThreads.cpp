#include "project/ui/CWorkerThreads.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include <chrono>

CWorkerThreads::~CWorkerThreads()
{
    WaitForAll();
}

void CWorkerThreads::Start(std::function<void()> task)
{
    JoinFinished();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread(
        [task = std::move(task), finished]()
        {
            task();
            finished->store(true);
        });
    m_workers.push_back(CWorker{std::move(thread), std::move(finished)});
}

bool CWorkerThreads::IsRunning() const
{
    for (const CWorker& worker : m_workers)
        if (!worker.finished->load())
            return true;
    return false;
}

void CWorkerThreads::WaitForAll()
{
    while (IsRunning())
    {
        if (wxTheApp != nullptr)
            wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    JoinFinished();
}

void CWorkerThreads::JoinFinished()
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
