#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

// The quadratic Bezier curve with controls p0, p1, p2 at parameter t: (1 - t)^2 p0 + 2t(1 - t) p1 + t^2 p2,
// in single precision. One form for positions and one for directions (curves carry their normals along
// with the same weights). t is not clamped.
Toolbox::CPoint<float> EvaluateQuadraticBezier(float t, const Toolbox::CPoint<float>& p0,
                                               const Toolbox::CPoint<float>& p1,
                                               const Toolbox::CPoint<float>& p2);
Toolbox::CVector<float> EvaluateQuadraticBezier(float t, const Toolbox::CVector<float>& p0,
                                                const Toolbox::CVector<float>& p1,
                                                const Toolbox::CVector<float>& p2);
