/*
 * Finds where a ray first meets a sphere by projecting the centre onto the ray.
 */
#include "landmarks/IntersectRaySphere.h"

#include <cmath>

bool IntersectRaySphere(const Toolbox::CPoint<float>& centre, float radius, const Toolbox::CRay<float>& ray,
                        float& t, Toolbox::CPoint<float>& hit)
{
    const Toolbox::CVector<float> v = centre - ray.origin;
    const float h = v.Dot(ray.direction);
    const float e = v.SquaredLength() - h * h;
    const float r2 = radius * radius;
    // The negated form also counts a NaN as a miss.
    if (!(r2 >= e))
        return false;
    const float d = std::sqrt(r2 - e);
    const float nearT = h - d, farT = h + d;
    // From the centre of a sphere of radius 2, nearT is -2, so the exit at 2 is taken.
    const float result = nearT > 0 && nearT < farT ? nearT : farT;
    if (result < 0)
        return false;
    t = result;
    hit = ray.PointAt(result);
    return true;
}
