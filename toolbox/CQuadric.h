#pragma once

#include "toolbox/CPoint.h"

#include <array>

// The quadric error of a point with respect to a set of planes: a symmetric 4 x 4 matrix in row order (in
// double precision: summed over many planes, its value at a point is a small difference of large terms),
// whose value at (x, y, z) is (x, y, z, 1) Q (x, y, z, 1)^T, the sum of the squared distances to the planes
// it was built from. Zero when default-constructed.
class CQuadric
{
public:
    std::array<double, 16> m = {};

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

// The value of quadric q at point p, written out term by term:
// Q00 x^2 + (Q01 + Q10) xy + (Q02 + Q20) xz + (Q03 + Q30) x + Q11 y^2 + (Q12 + Q21) yz + (Q13 + Q31) y
// + Q22 z^2 + (Q23 + Q32) z + Q33.
inline double EvaluateQuadric(const CQuadric& q, const Toolbox::CPoint<float>& p)
{
    const std::array<double, 16>& m = q.m;
    const double x = p.x;
    const double y = p.y;
    const double z = p.z;
    return m[0] * x * x + (m[1] + m[4]) * x * y + (m[2] + m[8]) * x * z + (m[3] + m[12]) * x + m[5] * y * y +
           (m[6] + m[9]) * y * z + (m[7] + m[13]) * y + m[10] * z * z + (m[11] + m[14]) * z + m[15];
}
