#pragma once

#include "morphometrics/CVector3d.h"

#include <array>

// A double-precision 3 x 3 matrix stored by columns: element (r, c) at index 3c + r. Operations that
// produce a matrix or vector write it into their first argument and return it; out must not be an operand
// of a product.
class CMatrix3x3
{
public:
    // All nine elements zero.
    CMatrix3x3() = default;

    double& At(int r, int c) { return m_values[3 * c + r]; }
    double At(int r, int c) const { return m_values[3 * c + r]; }

    void SetZero() { m_values.fill(0.0); }
    void SetIdentity();
    // Zero, then the diagonal v[0], v[1], v[2].
    void SetDiagonal(const CVector3d& v);

    // The three doubles of column k, k in 0..2.
    double* Column(int k) { return m_values.data() + 3 * k; }
    const double* Column(int k) const { return m_values.data() + 3 * k; }

    CMatrix3x3& Add(CMatrix3x3& out, const CMatrix3x3& m) const;
    CMatrix3x3& AddInPlace(const CMatrix3x3& m) { return Add(*this, m); }
    // out = this * m.
    CMatrix3x3& Multiply(CMatrix3x3& out, const CMatrix3x3& m) const;
    CMatrix3x3& Scale(CMatrix3x3& out, double s) const;
    CMatrix3x3& Divide(CMatrix3x3& out, double s) const;
    CMatrix3x3& Transpose(CMatrix3x3& out) const;
    // out = this * v.
    CVector3d& Apply(CVector3d& out, const CVector3d& v) const;

    // Whether every element is finite.
    bool IsFinite() const;

private:
    std::array<double, 9> m_values{};
};
