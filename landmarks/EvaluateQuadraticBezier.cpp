/*
 * Evaluates a quadratic Bezier curve as a weighted sum of its controls; the position form converts
 * to vectors and shares the vector formula.
 */
#include "landmarks/EvaluateQuadraticBezier.h"

Toolbox::CVector<float> EvaluateQuadraticBezier(float t, const Toolbox::CVector<float>& p0,
                                                const Toolbox::CVector<float>& p1,
                                                const Toolbox::CVector<float>& p2)
{
    const float s = 1 - t;
    // The weights sum to 1, so t = 0 gives p0 and t = 1 gives p2, while a t outside that range
    // extrapolates.
    return p0 * (s * s) + p1 * (2 * t * s) + p2 * (t * t);
}

Toolbox::CPoint<float> EvaluateQuadraticBezier(float t, const Toolbox::CPoint<float>& p0,
                                               const Toolbox::CPoint<float>& p1,
                                               const Toolbox::CPoint<float>& p2)
{
    return Toolbox::CPoint<float>(EvaluateQuadraticBezier(
        t, Toolbox::CVector<float>(p0), Toolbox::CVector<float>(p1), Toolbox::CVector<float>(p2)));
}
