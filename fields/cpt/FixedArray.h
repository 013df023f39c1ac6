/*
 * Provides the small vector type and the free functions on which the transform's points, normals
 * and index triples are built. The compound operators do the arithmetic in place, and the binary
 * ones apply them to a copy of their left or only vector. Length and normalization both rest on
 * the dot product, so they share its overflow and underflow limits.
 */
#pragma once

#include <cmath>
#include <cstddef>

namespace ads
{

// A fixed-size array of N values with the vector arithmetic the closest point transform needs. It is a
// plain aggregate: FixedArray<3, float>{} is three zeros.
template <int N, typename T> struct FixedArray
{
    // Left uninitialized by a declaration without braces, so write every component before reading
    // one.
    T v[N];

    T& operator[](int k) { return v[k]; }
    const T& operator[](int k) const { return v[k]; }
    // Exact comparison without a tolerance: Grid::update relies on it to recognize an untouched
    // default, and an array holding a NaN differs even from itself.
    bool operator==(const FixedArray& other) const
    {
        for (int k = 0; k < N; ++k)
            if (v[k] != other.v[k])
                return false;
        return true;
    }
    bool operator!=(const FixedArray& other) const { return !(*this == other); }

    FixedArray& operator+=(const FixedArray& b)
    {
        for (int k = 0; k < N; ++k)
            v[k] += b.v[k];
        return *this;
    }
    FixedArray& operator-=(const FixedArray& b)
    {
        for (int k = 0; k < N; ++k)
            v[k] -= b.v[k];
        return *this;
    }
    FixedArray& operator*=(T s)
    {
        for (int k = 0; k < N; ++k)
            v[k] *= s;
        return *this;
    }
};

// The left operand is taken by value, so the caller's array stays unchanged.
template <int N, typename T> FixedArray<N, T> operator+(FixedArray<N, T> a, const FixedArray<N, T>& b)
{
    return a += b;
}
template <int N, typename T> FixedArray<N, T> operator-(FixedArray<N, T> a, const FixedArray<N, T>& b)
{
    return a -= b;
}
template <int N, typename T> FixedArray<N, T> operator-(FixedArray<N, T> a)
{
    return a *= T(-1);
}
template <int N, typename T> FixedArray<N, T> operator*(FixedArray<N, T> a, T s)
{
    return a *= s;
}
template <int N, typename T> FixedArray<N, T> operator*(T s, FixedArray<N, T> a)
{
    return a *= s;
}

template <int N, typename T> T dot(const FixedArray<N, T>& a, const FixedArray<N, T>& b)
{
    T sum = 0;
    for (int k = 0; k < N; ++k)
        sum += a.v[k] * b.v[k];
    return sum;
}

// The squares are summed in T: float components beyond about 1.8e19 overflow to infinity, and very
// tiny ones may give 0.
template <int N, typename T> T magnitude(const FixedArray<N, T>& a)
{
    return std::sqrt(dot(a, a));
}

// a / |a|; a zero vector stays zero.
template <int N, typename T> FixedArray<N, T> normalized(FixedArray<N, T> a)
{
    const T length = magnitude(a);
    if (length > T(0))
        a *= T(1) / length;
    return a;
}

// Right-handed: (1, 0, 0) and (0, 1, 0) give (0, 0, 1). For two sides of a triangle the length is
// twice its area.
template <typename T> FixedArray<3, T> cross(const FixedArray<3, T>& a, const FixedArray<3, T>& b)
{
    return {{a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2],
             a.v[0] * b.v[1] - a.v[1] * b.v[0]}};
}

} // namespace ads
