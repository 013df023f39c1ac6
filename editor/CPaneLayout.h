#pragma once

#include <array>

// Which of the three panes (0 A, 1 B, 2 C) sits in which slot of the project view, the layout mode, and
// where the slots' caption buttons and panes lie in the view's client area. Pure arithmetic: the view
// moves the windows.
class CPaneLayout
{
public:
    enum Slot
    {
        kMain = 0,
        kTopLeft = 1,
        kBottomLeft = 2
    };
    enum Mode
    {
        kAll = 0,
        kOnlyA = 1,
        kOnlyB = 2,
        kOnlyC = 3
    };
    struct CRect
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const CRect&) const = default;
    };
    // Rectangles of a slot's caption button and pane.
    struct CSlotRects
    {
        CRect button;
        CRect pane;
    };
    // Height of the strip below the panes and of a caption button.
    static constexpr int kBottomMargin = 16;
    static constexpr int kButtonHeight = 20;

    // Pane A top left, B bottom left, C main; layout mode 0.
    CPaneLayout() = default;

    int GetPane(Slot slot) const { return m_slots[slot]; }
    Slot GetSlotOf(int pane) const;
    Mode GetMode() const { return m_mode; }
    bool IsShown(Slot slot) const { return slot == kMain || m_mode == kAll; }

    // A caption button: when the pane is not the main one it swaps slots with the main pane. Answers
    // whether the arrangement changed.
    bool PressButton(int pane);
    // A single-pane layout command (kOnlyA .. kOnlyC). Choosing the active single-pane layout again, or
    // kAll, returns to all panes in the slots they had before the first single-pane layout. Answers
    // whether the slots changed (the caller then resets the panes); the mode may change either way.
    bool ChooseLayout(Mode mode);
    // Back to all three panes with the current slots (as loads do). Answers whether the mode changed.
    bool ShowAll();

    // The rectangles of a slot in a client area of the given size: the left column is a quarter of the
    // width in mode kAll and empty otherwise; kBottomMargin pixels at the bottom stay free.
    CSlotRects Compute(Slot slot, int clientWidth, int clientHeight) const;

private:
    std::array<int, 3> m_slots = {2, 0, 1};
    std::array<int, 3> m_slotsBeforeSingle = {2, 0, 1};
    Mode m_mode = kAll;
};
