#pragma once

#include "landmarks/CBasePlane.h"

#include "toolbox/CVector.h"

#include <array>

// The base plane as last updated: its four corner positions, which of them come from a landmark point,
// the unit plane normal and the unit in-plane direction (corner 0 - corner 1) x normal.
struct CBasePlaneGeometry
{
    CBasePlane::CCorners corners{};
    std::array<bool, 4> fromPoint{};
    Toolbox::CVector<float> normal;
    Toolbox::CVector<float> inPlane;
};
