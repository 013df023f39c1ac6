/*
 * Does the arithmetic of 3 x 3 matrices of doubles. The operations write their result into out and
 * return it, so calls can be chained, and out may be the matrix itself or an operand.
 */
#include "morphometrics/CMatrix3x3.h"

#include <cmath>

void CMatrix3x3::SetIdentity()
{
    SetZero();
    // Indices 0, 4 and 8 are the diagonal, 3 * r + r.
    m_values[0] = m_values[4] = m_values[8] = 1.0;
}

void CMatrix3x3::SetDiagonal(const CVector3d& v)
{
    SetZero();
    m_values[0] = v.x;
    m_values[4] = v.y;
    m_values[8] = v.z;
}

CMatrix3x3& CMatrix3x3::Add(CMatrix3x3& out, const CMatrix3x3& m) const
{
    for (int i = 0; i < 9; ++i)
        out.m_values[i] = m_values[i] + m.m_values[i];
    return out;
}

CMatrix3x3& CMatrix3x3::Multiply(CMatrix3x3& out, const CMatrix3x3& m) const
{
    // Built apart from out: if out were this matrix or m, later sums would read elements already
    // overwritten.
    CMatrix3x3 product;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            product.At(r, c) = At(r, 0) * m.At(0, c) + At(r, 1) * m.At(1, c) + At(r, 2) * m.At(2, c);
    return out = product;
}

CMatrix3x3& CMatrix3x3::Scale(CMatrix3x3& out, double s) const
{
    for (int i = 0; i < 9; ++i)
        out.m_values[i] = m_values[i] * s;
    return out;
}

CMatrix3x3& CMatrix3x3::Divide(CMatrix3x3& out, double s) const
{
    // A zero s is not refused; it gives infinities or NaN, which IsFinite detects.
    for (int i = 0; i < 9; ++i)
        out.m_values[i] = m_values[i] / s;
    return out;
}

CMatrix3x3& CMatrix3x3::Transpose(CMatrix3x3& out) const
{
    CMatrix3x3 transposed;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            transposed.At(c, r) = At(r, c);
    return out = transposed;
}

CVector3d& CMatrix3x3::Apply(CVector3d& out, const CVector3d& v) const
{
    // If out and v are the same vector, writing out[0] would change the x that rows 1 and 2 still
    // need.
    const CVector3d in = v;
    for (int r = 0; r < 3; ++r)
        out[r] = At(r, 0) * in.x + At(r, 1) * in.y + At(r, 2) * in.z;
    return out;
}

bool CMatrix3x3::IsFinite() const
{
    for (double v : m_values)
        if (!std::isfinite(v))
            return false;
    return true;
}
