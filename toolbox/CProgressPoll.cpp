/*
 * Limits how often the manager is asked, using a steady clock, and remembers a stop for good.
 */
#include "toolbox/CProgressPoll.h"

#include "toolbox/CProgressManager.h"

CProgressPoll::CProgressPoll(const CProgressManager* progress, int step, int total)
    : m_progress(progress), m_step(step), m_total(total)
{
}

bool CProgressPoll::GoOn()
{
    if (m_stopped || m_progress == nullptr)
        return !m_stopped;
    const auto now = std::chrono::steady_clock::now();
    if (m_asked && now < m_next)
        return true;
    m_asked = true;
    // Counted from before the callback, so a slow callback uses up its own interval.
    m_next = now + kInterval;
    m_stopped = !m_progress->SetProgress(m_step.load(std::memory_order_relaxed), m_total);
    return !m_stopped;
}
