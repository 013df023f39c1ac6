#pragma once

#include "toolbox/CVector.h"

#include <cmath>
#include <type_traits>

namespace Toolbox
{

// A position of three components. Its layout is exactly three T (x, y, z), the same as CVector's, so that
// mesh arrays and file records of points are read and written as arrays of T. Arithmetic is done in T.
template <typename T> class CPoint
{
public:
    T x = 0;
    T y = 0;
    T z = 0;

    CPoint() = default;
    CPoint(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    // The point reached from the origin by v.
    explicit CPoint(const CVector<T>& v) : x(v.x), y(v.y), z(v.z) {}

    // Component k: y for k == 1, z for k == 2, x for every other k (also for negative or larger k).
    T& operator[](int k) { return k == 1 ? y : (k == 2 ? z : x); }
    const T& operator[](int k) const { return k == 1 ? y : (k == 2 ? z : x); }

    bool operator==(const CPoint& other) const = default;

    // Euclidean distance to other.
    T Distance(const CPoint& other) const { return Subtract(other).Length(); }

    // The vector this - other.
    CVector<T> Subtract(const CPoint& other) const
    {
        return CVector<T>(x - other.x, y - other.y, z - other.z);
    }

    CPoint& operator+=(const CVector<T>& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    CPoint& operator-=(const CVector<T>& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
};

// The vector from b to a.
template <typename T> CVector<T> operator-(const CPoint<T>& a, const CPoint<T>& b)
{
    return a.Subtract(b);
}
template <typename T> CPoint<T> operator+(CPoint<T> p, const CVector<T>& v)
{
    return p += v;
}
template <typename T> CPoint<T> operator-(CPoint<T> p, const CVector<T>& v)
{
    return p -= v;
}

// No coordinate is infinite or NaN.
template <typename T> bool IsFinite(const CPoint<T>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

static_assert(sizeof(CPoint<float>) == 3 * sizeof(float));
static_assert(std::is_standard_layout_v<CPoint<float>>);
static_assert(std::is_trivially_copyable_v<CPoint<float>>);

} // namespace Toolbox
