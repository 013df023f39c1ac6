#include "views/CProgressStripState.h"

#include <cstdio>

void CProgressStripState::Update(int step, int total, std::uint32_t now)
{
    const int position =
        total > 0 ? static_cast<int>(static_cast<float>(step) / static_cast<float>(total) * 1000.0) : 0;
    if (step == 0 || m_startTick == 0)
    {
        m_lastRemainingMs = 0;
        m_startTick = now != 0 ? now : 1;
        m_display.cancelEnabled = true;
        m_cancelEvent = true;
    }
    if (step >= total)
    {
        Finish();
        return;
    }
    if (m_display.position == position)
        return;
    m_display.position = position;
    const std::uint32_t elapsed = now - m_startTick;
    if (step <= 0 || elapsed == 0)
        return;
    const double perStep = static_cast<double>(elapsed) / step;
    const int remaining = static_cast<int>(static_cast<double>(total - step) / total * (perStep * total));
    if (remaining / 500 != m_lastRemainingMs / 500)
    {
        m_lastRemainingMs = remaining;
        m_display.text = FormatRemaining(remaining);
    }
}

void CProgressStripState::Finish()
{
    m_display.text.clear();
    m_lastRemainingMs = 0;
    m_startTick = 0;
    m_display.cancelEnabled = false;
    m_cancelEvent = true;
    m_display.position = 0;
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
