#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

// The middle control of the quadratic Bezier curve from a to b that passes through m at t = 0.5:
// 2m - (a + b) / 2. One form for positions, one for directions.
Toolbox::CPoint<float> CurveControlPoint(const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& m,
                                         const Toolbox::CPoint<float>& b);
Toolbox::CVector<float> CurveControlPoint(const Toolbox::CVector<float>& a, const Toolbox::CVector<float>& m,
                                          const Toolbox::CVector<float>& b);
