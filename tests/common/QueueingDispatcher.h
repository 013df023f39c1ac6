#pragma once

// A UI dispatcher for tests: the test thread acts as the UI thread, and calls posted to it wait in a queue
// until the test runs them, so that a test sees exactly what happens before and after they run.
#include "platform/UiThread.h"

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class CQueueingDispatcher : public Platform::CUiDispatcherInterface
{
public:
    bool IsUiThread() const override { return std::this_thread::get_id() == m_uiThread; }
    void Post(std::function<void()> call) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    // How many posted calls wait.
    int QueuedCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_calls.size());
    }
    // Runs the calls queued so far; answers how many ran.
    int RunQueued()
    {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            calls.swap(m_calls);
        }
        for (auto& call : calls)
            call();
        return static_cast<int>(calls.size());
    }

private:
    std::thread::id m_uiThread = std::this_thread::get_id();
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
};
