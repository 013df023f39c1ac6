#pragma once

// The eye's distance of a view that keeps its box whole across changes of size. A resize that would cut a
// box that was whole moves the eye back just enough; the distance the user had chosen is remembered while
// the eye stands there, so that a pane made narrow and then wide again shows the box as it did before. A
// distance that differs from the one a resize set (the user zoomed, a framing or a loaded orientation set
// it) becomes the chosen one.
class CKeptEyeDistance
{
public:
    // The distance for a new size of the view.
    // In: current - the distance now; wholeBefore - the least distance that shows the box whole at the old
    //     size; wholeAfter - the same at the new size (either not finite when unknown).
    // Returns the distance to use at the new size: the chosen one, moved back to wholeAfter when the box
    // was whole (or the eye had been moved back by an earlier resize) and would be cut at the chosen one.
    float Resize(float current, double wholeBefore, double wholeAfter);

    // Forgets the remembered distance (the view was framed anew).
    void Reset() { m_movedBack = false; }

    // Whether the eye stands back from the chosen distance because of a resize.
    bool IsMovedBack() const { return m_movedBack; }

private:
    bool m_movedBack = false;
    float m_chosen = 0.0f;  // the user's distance, valid while m_movedBack
    float m_setTo = 0.0f;   // the distance the last resize set, valid while m_movedBack
};
