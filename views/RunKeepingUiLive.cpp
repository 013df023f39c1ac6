/*
 * Runs a task on a second thread while the caller pumps selected events until an atomic flag is
 * set. The caller does not return before the worker ends, so the locals captured by reference stay
 * alive.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/evtloop.h>

#include "views/RunKeepingUiLive.h"

#include "platform/UiThread.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

void RunKeepingUiLive(const std::function<void()>& task)
{
    if (wxTheApp == nullptr || wxEventLoopBase::GetActive() == nullptr || !Platform::IsUiThread())
    {
        task();
        return;
    }
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker(
        [&]()
        {
            try
            {
                task();
            }
            catch (...)
            {
                failure = std::current_exception();
            }
            // Set after a thrown exception too; otherwise the wait loop would not end.
            done = true;
            wxWakeUpIdle();
        });
    constexpr long kLiveEvents = wxEVT_CATEGORY_UI | wxEVT_CATEGORY_TIMER | wxEVT_CATEGORY_THREAD;
    while (!done)
    {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(kLiveEvents);
        if (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Joined before failure is read, so the worker has finished writing it, and before a rethrow,
    // since destroying a joinable thread ends the program.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
