#pragma once

#include "toolbox/CPoint.h"

#include <cstdint>

// One point of a point set: a position that may be flagged missing, and a second flag byte that travels
// with the point. Computations on point sets skip missing points and never read the second flag.
struct CSimplePointData
{
    // True: the point has no valid position.
    bool missing = false;
    // Set by AddPoint and SetFlag, read by GetFlag, copied with the point; no computation uses it.
    std::uint8_t flag = 0;
    Toolbox::CPoint<float> point;
};
