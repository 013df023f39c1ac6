/*
 * Adds a vector's projections on two axes, whose lengths the divisions cancel out.
 */
#include "landmarks/ProjectOntoPlane.h"

Toolbox::CVector<float> ProjectOntoPlane(const Toolbox::CVector<float>& v, const Toolbox::CVector<float>& a,
                                         const Toolbox::CVector<float>& b)
{
    // For v = (3, 4, 5), a = (2, 0, 0) and b = (0, 1, 0) this is 1.5 a + 4 b = (3, 4, 0).
    return a * (v.Dot(a) / a.Dot(a)) + b * (v.Dot(b) / b.Dot(b));
}
