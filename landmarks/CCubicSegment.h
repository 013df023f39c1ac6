#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

// One cubic piece of a curve: a0 + s a1 + s^2 a2 + s^3 a3 for the local parameter s (0 at the start of
// the piece, 1 at its end).
class CCubicSegment
{
public:
    Toolbox::CVector<float> a0;
    Toolbox::CVector<float> a1;
    Toolbox::CVector<float> a2;
    Toolbox::CVector<float> a3;

    // The point at local parameter s (not clamped).
    Toolbox::CPoint<float> Evaluate(float s) const;
};
