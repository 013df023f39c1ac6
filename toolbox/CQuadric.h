#pragma once

#include "toolbox/CPoint.h"

#include <array>

// The quadric error of a point with respect to a set of planes: a symmetric 4 x 4 matrix of floats in row
// order, whose value at (x, y, z) is (x, y, z, 1) Q (x, y, z, 1)^T, the sum of the squared distances to the
// planes it was built from. Zero when default-constructed.
class CQuadric
{
public:
    std::array<float, 16> m = {};

    CQuadric& operator+=(const CQuadric& other)
    {
        for (int k = 0; k < 16; ++k)
            m[k] += other.m[k];
        return *this;
    }

    CQuadric operator+(const CQuadric& other) const
    {
        CQuadric sum = *this;
        sum += other;
        return sum;
    }
};

// The value of quadric q at point p, written out term by term in single precision:
// Q00 x^2 + (Q01 + Q10) xy + (Q02 + Q20) xz + (Q03 + Q30) x + Q11 y^2 + (Q12 + Q21) yz + (Q13 + Q31) y
// + Q22 z^2 + (Q23 + Q32) z + Q33.
inline float EvaluateQuadric(const CQuadric& q, const Toolbox::CPoint<float>& p)
{
    const std::array<float, 16>& m = q.m;
    return m[0] * p.x * p.x + (m[1] + m[4]) * p.x * p.y + (m[2] + m[8]) * p.x * p.z + (m[3] + m[12]) * p.x +
           m[5] * p.y * p.y + (m[6] + m[9]) * p.y * p.z + (m[7] + m[13]) * p.y + m[10] * p.z * p.z +
           (m[11] + m[14]) * p.z + m[15];
}
