/*
 * Multiplies and inverts 4x4 matrices, reaching the entries through At. Determinant and Adjugate
 * both build on the 3x3 determinants from Minor, and Invert combines the two. Results are gathered
 * in a local and stored at the end, so an output may also be an input.
 */
#include "toolbox/CMatrix4x4.h"

#include <cmath>

CMatrix4x4::CMatrix4x4() : m_values{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
{
}

void CMatrix4x4::Transform(Vector4& v) const
{
    Vector4 result{};
    for (int r = 0; r < 4; ++r)
    {
        double sum = 0.0;
        for (int c = 0; c < 4; ++c)
            sum += At(r, c) * v[c];
        result[r] = sum;
    }
    v = result;
}

void CMatrix4x4::Multiply(const CMatrix4x4& a, const CMatrix4x4& b, CMatrix4x4& product)
{
    CMatrix4x4 result;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a.At(r, k) * b.At(k, c);
            result.At(r, c) = sum;
        }
    }
    product = result;
}

double CMatrix4x4::Minor(int skipRow, int skipColumn) const
{
    // Lists the kept indices in ascending order, on which the cofactor signs rely: skipRow 1 gives
    // rows 0, 2, 3.
    int rows[3];
    int columns[3];
    for (int i = 0, r = 0, c = 0; i < 4; ++i)
    {
        if (i != skipRow)
            rows[r++] = i;
        if (i != skipColumn)
            columns[c++] = i;
    }
    auto m = [&](int r, int c) { return At(rows[r], columns[c]); };
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

double CMatrix4x4::Determinant() const
{
    double determinant = 0.0;
    for (int c = 0; c < 4; ++c)
    {
        const double sign = (c % 2 == 0) ? 1.0 : -1.0;
        determinant += sign * At(0, c) * Minor(0, c);
    }
    return determinant;
}

void CMatrix4x4::Adjugate(CMatrix4x4& adjugate) const
{
    CMatrix4x4 result;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            const double sign = ((r + c) % 2 == 0) ? 1.0 : -1.0;
            // The swapped arguments do the transposing: entry (0, 1) is minus the minor without
            // row 1 and column 0.
            result.At(r, c) = sign * Minor(c, r);
        }
    }
    adjugate = result;
}

bool CMatrix4x4::Invert()
{
    const double determinant = Determinant();
    // NaN compares unequal to zero, so it takes the finiteness test to catch it.
    if (determinant == 0.0 || !std::isfinite(determinant))
        return false;
    const double reciprocal = 1.0 / determinant;
    // A determinant can be nonzero and still too small to invert: 1e-310 has a reciprocal beyond
    // the range of double.
    if (!std::isfinite(reciprocal))
        return false;
    CMatrix4x4 inverse;
    Adjugate(inverse);
    for (double& entry : inverse.m_values)
    {
        entry *= reciprocal;
        // Tested on the local inverse, so returning here leaves m_values as it was.
        if (!std::isfinite(entry))
            return false;
    }
    m_values = inverse.m_values;
    return true;
}
