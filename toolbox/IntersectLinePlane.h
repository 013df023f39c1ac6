#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CRay.h"
#include "toolbox/CVector.h"

// Parameter of the point where the whole line of a ray meets a plane: t such that
// ray.PointAt(t) lies on the plane, t = -(normal . (origin - planePoint)) / (normal . direction).
// In:  ray - origin and direction (any length, not zero); planePoint, planeNormal - the plane (the normal
//      need not be unit).
// Out: t - in units of the direction's length, any sign; unchanged on failure.
// Returns false when the line is parallel to the plane (normal . direction is exactly 0).
// Inline: it runs once per box face and per triangle of every ray cast.
inline bool IntersectLinePlane(const Toolbox::CRay<float>& ray, const Toolbox::CPoint<float>& planePoint,
                               const Toolbox::CVector<float>& planeNormal, float& t)
{
    const float denominator = planeNormal.Dot(ray.direction);
    if (denominator == 0.0f)
        return false;
    t = -planeNormal.Dot(ray.origin - planePoint) / denominator;
    return true;
}
