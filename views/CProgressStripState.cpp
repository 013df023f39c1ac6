#include "views/CProgressStripState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void CProgressStripState::Update(int step, int total, std::uint32_t now)
{
    const int position =
        total > 0 ? static_cast<int>(static_cast<float>(step) / static_cast<float>(total) * 1000.0) : 0;
    // Step 0 again while the run stands at step 0 is no new start: work that reports its start more than
    // once before it moves on is timed from the first report.
    const bool started = IsRunning() && m_lastStep == 0 && m_lastTotal == total;
    if ((step == 0 && !started) || m_startTick == 0)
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
    if (step > m_lastStep)
    {
        m_advanceTick = now;
        ++m_advances;
    }
    m_lastStep = step;
    m_lastTotal = total;
    m_display.position = position;
    ShowEstimate(now);
}

void CProgressStripState::Tick(std::uint32_t now)
{
    if (IsRunning())
        ShowEstimate(now);
}

int CProgressStripState::Estimate(std::uint32_t now) const
{
    // The rate is that of the steps this run made, not of the steps it started at: a run that starts
    // half-way (the files before were done at once) would else promise the rest in no time.
    const int done = m_lastStep - m_startStep;
    const std::uint32_t measured = m_advanceTick - m_startTick;
    if (m_advances == 0 || done <= 0 || measured == 0)
        return -1;
    const double rate = static_cast<double>(measured) / done; // ms a step
    // The next report is due when a report's usual stride of steps is made at that rate: until then the
    // time left counts down. A stride that takes longer raises it by as much as the stride is late, so that
    // the last stride of a run, too, shows time left that grows while it runs rather than a figure that time
    // has passed; the rest after the stride keeps the rate measured until a report brings a new one (a tiny
    // first stride would else make every second of a long one minutes of time left).
    const double stride = std::min(static_cast<double>(done) / m_advances, static_cast<double>(m_lastTotal - m_lastStep));
    const double since = static_cast<double>(now - m_advanceTick);
    const double due = stride * rate;
    const double remaining = (m_lastTotal - m_lastStep - stride) * rate + std::abs(due - since);
    return static_cast<int>(std::max(0.0, remaining));
}

void CProgressStripState::ShowEstimate(std::uint32_t now)
{
    // While a question is open the estimate stands still: the time it stands open is not work.
    if (m_cancelHolds > 0)
        return;
    const int remaining = Estimate(now);
    if (remaining < 0)
        return;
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
    m_advanceTick = m_startTick;
    m_advances = 0;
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
