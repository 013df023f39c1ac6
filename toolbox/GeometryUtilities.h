#pragma once

#include <cmath>
#include <concepts>

class CMatrix4x4;
namespace Toolbox
{
template <typename T> class CPoint;
}

// Limits value to [lower, upper], testing the lower bound first: lower when lower > value, otherwise upper
// when upper < value, otherwise value. With lower > upper, values below lower give lower and all others
// give upper. A NaN value passes through unchanged.
template <typename T> T Clamp(const T& value, const T& lower, const T& upper)
{
    if (lower > value)
        return lower;
    if (upper < value)
        return upper;
    return value;
}

// True when |x / 10^7| >= |x|, which holds exactly for x == 0 (denormals are not near zero; NaN is not).
template <std::floating_point T> bool IsNearZero(T x)
{
    return std::abs(x / T(1e7)) >= std::abs(x);
}

// True when |a - b| <= |a / 10^7|: a relative tolerance of 10^-7 measured on the first argument only, so
// IsNearlyEqual(a, b) and IsNearlyEqual(b, a) can differ, and a == 0 matches only b == 0.
template <std::floating_point T> bool IsNearlyEqual(T a, T b)
{
    return std::abs(a / T(1e7)) >= std::abs(a - b);
}

// The eye position in model coordinates: the homogeneous point (0, 0, 1, 0) mapped through the inverse of
// projection * modelView and divided by its w. With a perspective projection this is the camera position in
// the coordinates that modelView receives. Both matrices are in OpenGL's column order (glGetDoublev).
// In:  modelView, projection - the current matrices.
// Out: eye - the position; unchanged on failure.
// Returns false when projection * modelView is singular or not finite, or when the mapped point has w == 0
// (a projection without perspective puts the eye at infinity).
bool TransformPointByMatrices(const CMatrix4x4& modelView, const CMatrix4x4& projection,
                              Toolbox::CPoint<float>& eye);
