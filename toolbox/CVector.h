#pragma once

#include "toolbox/GeometryUtilities.h"

#include <cmath>
#include <type_traits>

namespace Toolbox
{

template <typename T> class CPoint;

// A direction or difference of three components. Its layout is exactly three T (x, y, z), the same as
// CPoint's, so that arrays of either are read and written as arrays of T. Arithmetic is done in T: every
// stored intermediate is rounded to T before it is used further.
template <typename T> class CVector
{
public:
    T x = 0;
    T y = 0;
    T z = 0;

    CVector() = default;
    CVector(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    // The vector from the origin to p.
    explicit CVector(const CPoint<T>& p) : x(p.x), y(p.y), z(p.z) {}

    // Component k: y for k == 1, z for k == 2, x for every other k (also for negative or larger k).
    T& operator[](int k) { return k == 1 ? y : (k == 2 ? z : x); }
    const T& operator[](int k) const { return k == 1 ? y : (k == 2 ? z : x); }

    bool operator==(const CVector& other) const = default;

    T Dot(const CVector& other) const { return x * other.x + y * other.y + z * other.z; }
    T SquaredLength() const { return Dot(*this); }
    T Length() const { return std::sqrt(SquaredLength()); }

    // Sets this to a x b. a or b may be this vector itself.
    void Cross(const CVector& a, const CVector& b)
    {
        const T cx = a.y * b.z - a.z * b.y;
        const T cy = a.z * b.x - a.x * b.z;
        const T cz = a.x * b.y - b.x * a.y;
        x = cx;
        y = cy;
        z = cz;
    }

    // Sets this to (b - a) x (c - a), not normalised: twice the triangle's area long, pointing to the side
    // from which a, b, c run counter-clockwise.
    void SetTriangleNormal(const CPoint<T>& a, const CPoint<T>& b, const CPoint<T>& c)
    {
        const CVector ab = b - a;
        const CVector ac = c - a;
        Cross(ab, ac);
    }

    // Divides each component by the length when |length / 10^7| < |length|. A zero vector, and one whose
    // length is not a number or infinite, is left unchanged.
    void Normalize()
    {
        const T length = Length();
        if (std::abs(length / T(1e7)) < std::abs(length))
        {
            x /= length;
            y /= length;
            z /= length;
        }
    }

    // Cosine of the angle between this and other: the dot product over the product of the lengths, clamped
    // to [-1, 1]. NaN when either vector has length zero.
    T CosAngle(const CVector& other) const
    {
        const T cosine = Dot(other) / (other.Length() * Length());
        return Clamp(cosine, T(-1), T(1));
    }

    CVector operator-() const { return CVector(-x, -y, -z); }
    CVector& operator+=(const CVector& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    CVector& operator-=(const CVector& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    CVector& operator*=(T s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    CVector& operator/=(T s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
};

template <typename T> CVector<T> operator+(CVector<T> a, const CVector<T>& b)
{
    return a += b;
}
template <typename T> CVector<T> operator-(CVector<T> a, const CVector<T>& b)
{
    return a -= b;
}
template <typename T> CVector<T> operator*(CVector<T> v, T s)
{
    return v *= s;
}
template <typename T> CVector<T> operator*(T s, CVector<T> v)
{
    return v *= s;
}
template <typename T> CVector<T> operator/(CVector<T> v, T s)
{
    return v /= s;
}

// a x b.
template <typename T> CVector<T> CrossProduct(const CVector<T>& a, const CVector<T>& b)
{
    CVector<T> c;
    c.Cross(a, b);
    return c;
}

static_assert(sizeof(CVector<float>) == 3 * sizeof(float));
static_assert(std::is_standard_layout_v<CVector<float>>);
static_assert(std::is_trivially_copyable_v<CVector<float>>);

} // namespace Toolbox

// CPoint is completed here so that including either header gives both types.
#include "toolbox/CPoint.h"
