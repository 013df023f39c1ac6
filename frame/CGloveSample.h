#pragma once

#include <array>

// The state of one glove hand in the glove server's coordinates.
struct CGloveHandState
{
    std::array<float, 3> position{};    // x, y, z
    std::array<float, 4> orientation{0.0f, 0.0f, 0.0f, 1.0f}; // quaternion x, y, z, w (w = cos(angle / 2))
    int contactMask = 0;                // bit 2^k: contact k (0 to 3) of the hand is closed
};

// One glove sample: both hands, hand 0 first. The glove client's reader thread posts a copy of every
// sample to the main frame (CMainFrame::OnGloveSample).
struct CGloveSample
{
    std::array<CGloveHandState, 2> hands{};
};
