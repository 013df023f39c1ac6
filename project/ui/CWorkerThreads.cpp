#include "project/ui/CWorkerThreads.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

CWorkerThreads::~CWorkerThreads()
{
    WaitForAll();
}

void CWorkerThreads::Start(std::function<void()> task)
{
    m_workers.Start([task = std::move(task)](const std::atomic<bool>&) { task(); });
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
            if (wxTheApp != nullptr)
                wxTheApp->ProcessPendingEvents();
        });
}
