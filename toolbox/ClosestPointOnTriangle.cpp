/*
 * Finds the nearest point by writing the triangle as p0 + s e0 + t e1 and minimising the squared
 * distance over s >= 0, t >= 0, s + t <= 1. The entry function forms the dot products a to e, and
 * Solve picks the region of the (s, t) plane holding the unconstrained minimum, then the edge or
 * interior formula for it. Triangles whose computed determinant is not positive go to a separate
 * search over the three edges.
 */
#include "toolbox/ClosestPointOnTriangle.h"

#include <algorithm>

using Toolbox::CPoint;
using Toolbox::CVector;

namespace
{

struct Parameters
{
    float s;
    float t;
};

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Minimiser on the edge s + t = 1.
Parameters OnHypotenuse(float a, float b, float c, float d, float e)
{
    // The denominator is the squared length of p1 - p2; a numerator at or below 0 means corner p2,
    // one reaching the denominator means p1.
    const float numer = c + e - b - d;
    const float denom = a - 2 * b + c;
    if (numer <= 0)
        return {0, 1};
    const float s = numer >= denom ? 1 : numer / denom;
    return {s, 1 - s};
}

// Minimiser on the edge s = 0 (t in [0, 1]).
Parameters OnEdgeS0(float c, float e)
{
    return {0, e >= 0 ? 0 : (-e >= c ? 1 : -e / c)};
}

// Minimiser on the edge t = 0 (s in [0, 1]).
Parameters OnEdgeT0(float a, float d)
{
    return {d >= 0 ? 0 : (-d >= a ? 1 : -d / a), 0};
}

// Corner regions: the edge on which the gradient points inward decides.
Parameters Region2(float a, float b, float c, float d, float e)
{
    const float tmp0 = b + d;
    const float tmp1 = c + e;
    if (tmp1 > tmp0)
        return OnHypotenuse(a, b, c, d, e);
    return OnEdgeS0(c, e);
}

Parameters Region6(float a, float b, float c, float d, float e)
{
    const float tmp0 = b + e;
    const float tmp1 = a + d;
    if (tmp1 > tmp0)
    {
        // Positive here by the test above, so only the upper end needs limiting; t runs from p1
        // towards p2.
        const float numer = tmp1 - tmp0;
        const float denom = a - 2 * b + c;
        const float t = numer >= denom ? 1 : numer / denom;
        return {1 - t, t};
    }
    return OnEdgeT0(a, d);
}

Parameters Region4(float a, float c, float d, float e)
{
    // A negative d means the distance falls when leaving p0 along e0. Otherwise the edge s = 0 is
    // right, and it yields p0 itself when e >= 0 too.
    if (d < 0)
        return OnEdgeT0(a, d);
    return OnEdgeS0(c, e);
}

Parameters Solve(float a, float b, float c, float d, float e)
{
    // s and t stay scaled by det until the interior case, so the region tests need no division.
    // For corners (0,0,0), (1,0,0), (0,1,0) and q = (1,1,0), det, s and t are all 1; s + t = 2
    // exceeds det, and the hypotenuse gives s = t = 0.5.
    const float det = a * c - b * b;
    float s = b * e - c * d;
    float t = b * d - a * e;
    if (s + t <= det)
    {
        if (s < 0)
            return t < 0 ? Region4(a, c, d, e) : OnEdgeS0(c, e);
        if (t < 0)
            return OnEdgeT0(a, d);
        return {s / det, t / det};
    }
    if (s < 0)
        return Region2(a, b, c, d, e);
    if (t < 0)
        return Region6(a, b, c, d, e);
    return OnHypotenuse(a, b, c, d, e);
}

// The point of segment [a, b] nearest to q.
CPoint<float> ClosestOnSegment(const CPoint<float>& q, const CPoint<float>& a, const CPoint<float>& b)
{
    const CVector<float> ab = b - a;
    const float length2 = ab.SquaredLength();
    // Coinciding ends give length 0; t = 0 then returns a instead of dividing by zero.
    const float t = length2 > 0 ? Clamp01((q - a).Dot(ab) / length2) : 0.0f;
    CPoint<float> result = a;
    result += ab * t;
    return result;
}

// A triangle without area is the union of its edges.
CPoint<float> ClosestOnDegenerate(const CPoint<float>& q, const CPoint<float>& p0, const CPoint<float>& p1,
                                  const CPoint<float>& p2)
{
    const CPoint<float> candidates[3] = {ClosestOnSegment(q, p0, p1), ClosestOnSegment(q, p1, p2),
                                         ClosestOnSegment(q, p2, p0)};
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if ((candidates[i] - q).SquaredLength() < (candidates[best] - q).SquaredLength())
            best = i;
    return candidates[best];
}

} // namespace

CPoint<float> ClosestPointOnTriangle(const CPoint<float>& q, const CPoint<float>& p0, const CPoint<float>& p1,
                                     const CPoint<float>& p2)
{
    const CVector<float> e0 = p1 - p0;
    const CVector<float> e1 = p2 - p0;
    const CVector<float> diff = p0 - q;
    const float a = e0.Dot(e0);
    const float b = e0.Dot(e1);
    const float c = e1.Dot(e1);
    const float d = e0.Dot(diff);
    const float e = e1.Dot(diff);
    // Negated so that a NaN determinant also takes this branch; Solve divides by it and relies on
    // it being positive.
    if (!(a * c - b * b > 0))
        return ClosestOnDegenerate(q, p0, p1, p2);
    Parameters st = Solve(a, b, c, d, e);
    st.s = Clamp01(st.s);
    st.t = Clamp01(st.t);
    CPoint<float> result = p0;
    result += e0 * st.s + e1 * st.t;
    return result;
}
