/*
 * Turns each scroll notification into the band to show, keeping two things between calls: whether
 * a Shift-drag is under way and the anchor it spans from. The anchor outlives a drag only if the
 * drag ends with Shift still held.
 */
#include "morphometrics/CSelectionSliderState.h"

#include <algorithm>

CSelectionSliderState::CBand CSelectionSliderState::OnScroll(int code, int position, int lineSize,
                                                             int pageSize, bool shift, CBand band)
{
    // The thumb position before the step: where a Shift-drag that starts with this step began.
    int before = position;
    switch (code)
    {
    case kLineUp:
        // The position arrives after the step, so the step is undone: at position 10 with lineSize
        // 1, a line up began at 11.
        before = position + lineSize;
        break;
    case kLineDown:
        before = position - lineSize;
        break;
    case kPageUp:
        before = position + pageSize;
        break;
    case kPageDown:
        before = position - pageSize;
        break;
    case kThumbPosition:
    case kThumbTrack:
        break;
    case kEndTrack:
        if (!(m_selecting && shift))
        {
            m_anchorHeld = false;
            m_anchor = -1;
        }
        m_selecting = false;
        return band;
    default:
        return band;
    }
    if (!m_selecting)
    {
        if (!shift)
        {
            m_anchorHeld = false;
            m_anchor = -1;
        }
        // A step without Shift has just dropped the anchor, so the old band goes here.
        if (!m_anchorHeld && !band.IsEmpty())
            band = CBand();
        if (shift)
        {
            m_selecting = true;
            if (!m_anchorHeld)
            {
                m_anchor = before;
                m_anchorHeld = true;
            }
        }
    }
    if (m_selecting)
        band = CBand{std::min(m_anchor, position), std::max(m_anchor, position)};
    return band;
}

CSelectionSliderState::CBand CSelectionSliderState::RangeOf(const CBand& band, int thumb)
{
    return band.IsEmpty() ? CBand{thumb, thumb} : band;
}
