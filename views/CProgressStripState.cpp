#include "views/CProgressStripState.h"

#include <cstdio>

void CProgressStripState::Update(int step, int total, std::uint32_t now)
{
    const int position =
        total > 0 ? static_cast<int>(static_cast<float>(step) / static_cast<float>(total) * 1000.0) : 0;
    if (step == 0 || m_startTick == 0)
    {
        m_display.cancelEnabled = m_cancelHolds == 0;
        m_cancelEvent = true;
        Restart(step, now);
    }
    if (step >= total)
    {
        Finish();
        return;
    }
    // Work that goes back (a phase of its own counting from its own start), and work that waited for an
    // answer, is measured anew: the rate of the steps before says nothing of it.
    if (step < m_lastStep || (m_remeasure && m_cancelHolds == 0))
    {
        Restart(step, now);
        m_remeasure = false;
    }
    m_lastStep = step;
    m_display.position = position;
    // While a question is open the estimate stands still: the time it stands open is not work.
    if (m_cancelHolds > 0)
        return;
    // The rate is that of the steps this run made, not of the steps it started at: a run that starts
    // half-way (the files before were done at once) would else promise the rest in no time. It is taken
    // anew at every report, the bar moved or not, so that a step that takes longer than those before
    // raises the time left while it runs rather than leaving a figure that time has passed.
    const std::uint32_t elapsed = now - m_startTick;
    const int done = step - m_startStep;
    if (done <= 0 || elapsed == 0)
        return;
    const int remaining = static_cast<int>(static_cast<double>(total - step) * elapsed / done);
    if (remaining / 500 != m_lastRemainingMs / 500 || m_display.text.empty())
    {
        m_lastRemainingMs = remaining;
        m_display.text = FormatRemaining(remaining);
    }
}

void CProgressStripState::Restart(int step, std::uint32_t now)
{
    m_startTick = now != 0 ? now : 1;
    m_startStep = step;
    m_lastStep = step;
    m_lastRemainingMs = 0;
    m_display.text.clear();
}

void CProgressStripState::Finish()
{
    m_display.text.clear();
    m_lastRemainingMs = 0;
    m_startTick = 0;
    m_remeasure = false;
    m_display.cancelEnabled = false;
    m_cancelEvent = true;
    m_display.position = 0;
}

void CProgressStripState::HoldCancel(bool held)
{
    if (held)
        ++m_cancelHolds;
    else if (m_cancelHolds > 0)
        --m_cancelHolds;
    if (held)
    {
        m_display.text.clear();
        m_remeasure = true;
    }
    m_display.cancelEnabled = m_cancelHolds == 0 && IsRunning() && m_cancelEvent;
}

void CProgressStripState::Cancel()
{
    m_display.cancelEnabled = false;
    m_cancelEvent = false;
}

std::string CProgressStripState::FormatRemaining(int remainingMs)
{
    const double seconds = remainingMs / 1000.0;
    char text[64];
    if (seconds < 60)
        std::snprintf(text, sizeof(text), "  %1.1f sec(s) remaining", seconds);
    else if (seconds < 3600)
        std::snprintf(text, sizeof(text), "  %1.1f min(s) remaining", seconds / 60);
    else
        std::snprintf(text, sizeof(text), "  %1.1f hour(s) remaining", seconds / 3600);
    return text;
}
