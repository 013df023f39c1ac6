/*
 * Projects p onto the line through a and b, clamps the parameter to 0 .. 1 and measures the
 * remaining offset.
 */
#include "toolbox/PointSegmentDistance.h"

#include <algorithm>

float PointSegmentDistance(const Toolbox::CPoint<float>& p, const Toolbox::CPoint<float>& a,
                           const Toolbox::CPoint<float>& b)
{
    const auto ab = b - a, ap = p - a;
    const float length = ab.SquaredLength();
    const float t = length > 0 ? std::clamp(ap.Dot(ab) / length, 0.0f, 1.0f) : 0.0f;
    return (ap - ab * t).Length();
}
