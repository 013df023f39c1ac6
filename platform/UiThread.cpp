/*
 * Routes calls through one process-wide dispatcher pointer, atomic so that one thread may replace
 * it while others read it. Each function loads it once and works with that copy, so a dispatcher
 * must outlive the calls already using it.
 */
#include "platform/UiThread.h"

#include <atomic>
#include <exception>
#include <future>

namespace Platform
{
namespace
{
std::atomic<CUiDispatcherInterface*> g_dispatcher{nullptr};
} // namespace

void SetUiDispatcher(CUiDispatcherInterface* dispatcher)
{
    g_dispatcher.store(dispatcher);
}

bool IsUiThread()
{
    CUiDispatcherInterface* dispatcher = g_dispatcher.load();
    return dispatcher == nullptr || dispatcher->IsUiThread();
}

void SendToUiThread(const std::function<void()>& call)
{
    CUiDispatcherInterface* dispatcher = g_dispatcher.load();
    // Posting from the UI thread and then waiting would block the very thread that has to run the
    // call.
    if (dispatcher == nullptr || dispatcher->IsUiThread())
    {
        call();
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    // The posted call has to run: nothing else sets the promise, and get() below waits without
    // limit.
    dispatcher->Post([&call, &done]() {
        try
        {
            call();
            done.set_value();
        }
        catch (...)
        {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

void PostToUiThread(std::function<void()> call)
{
    CUiDispatcherInterface* dispatcher = g_dispatcher.load();
    if (dispatcher == nullptr)
    {
        call();
        return;
    }
    dispatcher->Post(std::move(call));
}

} // namespace Platform
