#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

#include <array>

// The frame of a specimen in which its base plane falls back to a default quadrilateral where its points
// are not set: an origin, two axes U and V, and the box of the specimen in that frame (minimum and maximum
// along U, then V, then the third direction), as the specimen record keeps them.
struct CBasePlaneFrame
{
    Toolbox::CPoint<float> origin;
    Toolbox::CVector<float> axisU{1, 0, 0};
    Toolbox::CVector<float> axisV{0, 1, 0};
    std::array<float, 6> box{-1, 1, -1, 1, -1, 1};
};
