/*
 * Keeps the three panes as a permutation over three slots and derives pixel rectangles for the
 * slots. A button press swaps two slots; a single-pane layout saves the arrangement and puts a
 * fixed one in its place, until a later return to all panes restores it. Compute reads only the
 * mode and the client size, so a swap moves panes between rectangles without changing the
 * rectangles.
 */
#include "editor/CPaneLayout.h"

#include <algorithm>
#include <utility>

CPaneLayout::Slot CPaneLayout::GetSlotOf(int pane) const
{
    for (int slot = 0; slot < 3; ++slot)
        if (m_slots[slot] == pane)
            return static_cast<Slot>(slot);
    return kMain;
}

bool CPaneLayout::PressButton(int pane)
{
    const Slot slot = GetSlotOf(pane);
    if (slot == kMain)
        return false;
    std::swap(m_slots[kMain], m_slots[slot]);
    return true;
}

bool CPaneLayout::ChooseLayout(Mode mode)
{
    if (mode == kAll || mode == m_mode)
    {
        // Back to the arrangement the user had before the single-pane layout.
        if (!ShowAll())
            return false;
        const bool changed = m_slots != m_slotsBeforeSingle;
        m_slots = m_slotsBeforeSingle;
        return changed;
    }
    // Saved only when leaving the all-panes layout: going from A alone to B alone must keep the
    // user's own arrangement, not A's fixed one.
    if (m_mode == kAll)
        m_slotsBeforeSingle = m_slots;
    m_mode = mode;
    // Main, top left, bottom left for each single-pane layout.
    switch (mode)
    {
    case kOnlyA:
        m_slots = {0, 2, 1};
        break;
    case kOnlyB:
        m_slots = {1, 0, 2};
        break;
    default:
        m_slots = {2, 0, 1};
        break;
    }
    return true;
}

bool CPaneLayout::ShowAll()
{
    if (m_mode == kAll)
        return false;
    m_mode = kAll;
    return true;
}

CPaneLayout::CSlotRects CPaneLayout::Compute(Slot slot, int clientWidth, int clientHeight) const
{
    const int top = 0;
    const int left = 0;
    const int right = clientWidth;
    const int bottom = clientHeight - kBottomMargin;
    // Zero in a single-pane layout makes the left column's widths -1, which rect clamps to 0.
    const int column = m_mode == kAll ? clientWidth / 4 : 0;
    const int half = (bottom - top) / 2;
    const auto rect = [](int x, int y, int width, int height) {
        return CRect{x, y, std::max(width, 0), std::max(height, 0)};
    };
    CSlotRects rects;
    switch (slot)
    {
    case kMain:
        rects.button = rect(column + 1, top, right - (column + 1), kButtonHeight);
        // With all panes shown in a client area of 800 by 616, column is 200 and bottom 600, so
        // this pane lies at (201, 21), 599 wide and 579 high.
        rects.pane = rect(column + 1, top + kButtonHeight + 1, right - (column + 1), bottom - (top + 21));
        break;
    case kTopLeft:
        rects.button = rect(left, top, (column - 1) - left, kButtonHeight);
        rects.pane = rect(left, top + 21, (column - 1) - left, (top - 1 + half) - (top + 21));
        break;
    case kBottomLeft:
        rects.button = rect(left, top + 1 + half, (column - 1) - left, kButtonHeight);
        rects.pane = rect(left, top + half + 22, (column - 1) - left, bottom - (top + half + 22));
        break;
    }
    return rects;
}
