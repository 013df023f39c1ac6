#pragma once

#include <functional>

// Running calls on the user-interface thread. A worker that must touch a window either *sends* a call
// (runs it on the UI thread and waits until it returned, so pointers into the worker's stack stay valid)
// or *posts* one (queued, not waited for). A worker never sends while it holds a lock that the UI thread
// may wait for.
namespace Platform
{

// What a user-interface toolkit provides: the identity of its thread and a queue into its event loop.
class CUiDispatcherInterface
{
public:
    virtual ~CUiDispatcherInterface() = default;

    // True on the thread that runs the event loop.
    virtual bool IsUiThread() const = 0;

    // Queues the call to run on the UI thread at its next chance; returns at once.
    virtual void Post(std::function<void()> call) = 0;
};

// Installs the dispatcher (null removes it); the caller keeps ownership. Without a dispatcher there is no
// UI thread: every call runs at once on the calling thread.
void SetUiDispatcher(CUiDispatcherInterface* dispatcher);

// True on the UI thread, and everywhere when no dispatcher is installed.
bool IsUiThread();

// Runs the call on the UI thread and returns when it has returned. On the UI thread itself it runs
// directly. An exception thrown by the call is passed on to the sender.
void SendToUiThread(const std::function<void()>& call);

// Queues the call for the UI thread and returns at once (on the UI thread too: the call runs later).
void PostToUiThread(std::function<void()> call);

} // namespace Platform
