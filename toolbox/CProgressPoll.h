#pragma once

#include <atomic>
#include <chrono>

class CProgressManager;

// Lets a long loop ask a progress manager at every element whether to go on without paying for the
// callback each time: GoOn passes the manager the step (as made, moved on by Advance) and total the poll was
// made with, at the first call and then at most once per interval, and answers false from the manager's
// first stop answer on. A poll without a manager always goes on. A poll serves one thread; only Advance may
// be called from any thread.
class CProgressPoll
{
public:
    static constexpr std::chrono::milliseconds kInterval{20};

    explicit CProgressPoll(const CProgressManager* progress = nullptr, int step = 0, int total = 1);

    // True to go on.
    bool GoOn();
    // GoOn of poll, true when poll is null.
    static bool GoOn(CProgressPoll* poll) { return poll == nullptr || poll->GoOn(); }
    // True once the manager answered stop.
    bool IsStopped() const { return m_stopped; }
    // Moves the step passed to the manager on by steps, from the next report on: work done in parts on
    // several threads counts each part as it ends. Any thread may call it.
    void Advance(int steps = 1) { m_step.fetch_add(steps, std::memory_order_relaxed); }

private:
    const CProgressManager* m_progress;
    std::atomic<int> m_step;
    int m_total;
    bool m_stopped = false;
    bool m_asked = false;
    std::chrono::steady_clock::time_point m_next;
};
