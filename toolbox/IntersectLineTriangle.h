#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CRay.h"
#include "toolbox/CVector.h"
#include "toolbox/IntersectLinePlane.h"

// Where the whole line of a ray (in front of and behind its origin) meets the triangle a, b, c.
// The plane is taken through a with the unnormalised normal n = (b - a) x (c - a); the weights u, v with
// x - a = u (b - a) + v (c - a) are solved in the plane's frame spanned by c - a and n x (c - a). The line
// meets the triangle when u, v and 1 - u - v all lie in [0, 1], bounds included and without tolerance, so
// a line through a shared edge or vertex meets every triangle there.
// In:  ray - direction not zero; a, b, c - the corners in the triangle's order.
// Out: point - the hit x = origin + t direction; u, v - weights of b and c; t - line parameter, any sign.
//      All unchanged on failure.
// Returns false when the line misses, is parallel to the triangle's plane or lies in it, or the triangle
// is degenerate (n is exactly zero).
inline bool IntersectLineTriangle(const Toolbox::CRay<float>& ray, const Toolbox::CPoint<float>& a,
                                  const Toolbox::CPoint<float>& b, const Toolbox::CPoint<float>& c,
                                  Toolbox::CPoint<float>& point, float& u, float& v, float& t)
{
    Toolbox::CVector<float> normal;
    normal.SetTriangleNormal(a, b, c);
    float lineT = 0.0f;
    if (!IntersectLinePlane(ray, a, normal, lineT))
        return false;
    const Toolbox::CPoint<float> hit = ray.PointAt(lineT);

    const Toolbox::CVector<float> ab = b - a;
    const Toolbox::CVector<float> ac = c - a;
    const Toolbox::CVector<float> ax = hit - a;
    const Toolbox::CVector<float> across = Toolbox::CrossProduct(normal, ac);
    // In the frame (ac, across), ac has no 'across' component, so u follows from that component alone.
    const float hitU = ax.Dot(across) / ab.Dot(across);
    const float hitV = (ax.Dot(ac) - hitU * ab.Dot(ac)) / ac.Dot(ac);
    const float hitW = 1.0f - hitU - hitV;
    const bool inside =
        hitU >= 0.0f && hitU <= 1.0f && hitV >= 0.0f && hitV <= 1.0f && hitW >= 0.0f && hitW <= 1.0f;
    if (!inside)
        return false;
    point = hit;
    u = hitU;
    v = hitV;
    t = lineT;
    return true;
}
