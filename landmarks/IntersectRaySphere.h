#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CRay.h"

// Where a ray with a unit-length direction first meets a sphere. With v = centre - origin,
// h = v . direction and e = |v|^2 - h^2, the ray misses when radius^2 < e; otherwise d = sqrt(radius^2 - e)
// and t = h - d when that is above 0 and below h + d, else t = h + d (so from inside the sphere the exit).
// Out: t, hit - the ray parameter and origin + t direction; unchanged on a miss.
// Returns false when the ray misses or the meeting lies behind the origin (t < 0).
bool IntersectRaySphere(const Toolbox::CPoint<float>& centre, float radius, const Toolbox::CRay<float>& ray,
                        float& t, Toolbox::CPoint<float>& hit);
