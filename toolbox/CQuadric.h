#pragma once

#include "toolbox/CPoint.h"

#include <array>
#include <cstddef>

// The quadric error of a point with respect to a set of planes: a symmetric 4 x 4 matrix Q (in double
// precision: summed over many planes, its value at a point is a small difference of large terms), whose
// value at (x, y, z) is (x, y, z, 1) Q (x, y, z, 1)^T, the sum of the squared distances to the planes it was
// built from. Only the upper triangle is stored, row by row: Q00 Q01 Q02 Q03 Q11 Q12 Q13 Q22 Q23 Q33, so that
// a decimation's per-vertex quadrics take 80 bytes instead of 128. Zero when default-constructed.
class CQuadric
{
public:
    std::array<double, 10> m = {};

    // Index into m of Q(row, column) for row <= column.
    static constexpr int Index(int row, int column)
    {
        constexpr int kRowStart[4] = {0, 4, 7, 9};
        return kRowStart[row] + column - row;
    }

    double At(int row, int column) const
    {
        return row <= column ? m[Index(row, column)] : m[Index(column, row)];
    }

    CQuadric& operator+=(const CQuadric& other)
    {
        for (std::size_t k = 0; k < m.size(); ++k)
            m[k] += other.m[k];
        return *this;
    }

    CQuadric operator+(const CQuadric& other) const
    {
        CQuadric sum = *this;
        sum += other;
        return sum;
    }

    CQuadric& operator*=(double factor)
    {
        for (double& value : m)
            value *= factor;
        return *this;
    }
};

// The value of quadric q at point p, written out term by term:
// Q00 x^2 + 2 Q01 xy + 2 Q02 xz + 2 Q03 x + Q11 y^2 + 2 Q12 yz + 2 Q13 y + Q22 z^2 + 2 Q23 z + Q33.
inline double EvaluateQuadric(const CQuadric& q, const Toolbox::CPoint<float>& p)
{
    const std::array<double, 10>& m = q.m;
    const double x = p.x;
    const double y = p.y;
    const double z = p.z;
    return m[0] * x * x + 2.0 * (m[1] * x * y + m[2] * x * z + m[3] * x) + m[4] * y * y +
           2.0 * (m[5] * y * z + m[6] * y) + m[7] * z * z + 2.0 * m[8] * z + m[9];
}
