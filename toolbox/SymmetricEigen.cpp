/*
 * Finds the eigenvalues and eigenvectors of a symmetric matrix by rotating one element above the
 * diagonal to zero at a time; as each rotation disturbs other elements, whole sweeps are repeated
 * until none is left. SymmetricEigen is the zero-based entry, which runs JacobiEigen on one-based
 * copies and copies the results back. During a sweep RotatePair updates the diagonal d at once and
 * also sums the changes in z, from which JacobiEigen rebuilds d when the sweep ends.
 */
#include "toolbox/SymmetricEigen.h"

#include <cmath>

namespace
{

constexpr int kMaxSweeps = 50;

// Rotates the pair (x, y) = (m[i][j], m[k][l]) by the current rotation.
void Rotate(COneBasedMatrix& m, int i, int j, int k, int l, float s, float tau)
{
    // Both old values are needed by both formulas, so they are saved first. With tau = s / (1 + c)
    // the results equal c * g - s * h and s * g + c * h.
    const float g = m[i][j];
    const float h = m[k][l];
    m[i][j] = g - s * (h + g * tau);
    m[k][l] = h + s * (g - h * tau);
}

// True when adding g to |value| leaves it unchanged in float.
bool IsNegligibleAgainst(float g, float value)
{
    const float magnitude = std::fabs(value);
    // True for g = 1e-9 against 1, as neighbouring floats there lie about 1e-7 apart; against 0
    // only g = 0 passes.
    return magnitude + g == magnitude;
}

float OffDiagonalSum(COneBasedMatrix& a, int n)
{
    float sum = 0.0f;
    for (int p = 1; p <= n - 1; ++p)
        for (int q = p + 1; q <= n; ++q)
            sum += std::fabs(a[p][q]);
    return sum;
}

// One Jacobi rotation that zeroes a[p][q], updating the diagonal d, its correction z and the vectors v.
void RotatePair(COneBasedMatrix& a, int n, int p, int q, float g, std::vector<float>& d,
                std::vector<float>& z, COneBasedMatrix& v)
{
    // The caller passes only a nonzero a[p][q], with g as 100 times its size, so neither division
    // below meets a zero.
    float h = d[q] - d[p];
    float t;
    if (IsNegligibleAgainst(g, h))
    {
        // t is the tangent of the rotation angle. For so small an element theta would be huge and
        // its square could overflow, so the limit 1 / (2 * theta) is used.
        t = a[p][q] / h;
    }
    else
    {
        const float theta = 0.5f * h / a[p][q];
        // The smaller root, so the angle is at most 45 degrees. With both diagonal elements 2 and
        // a[p][q] = 1, theta is 0 and t is 1, and the diagonal becomes 1 and 3.
        t = 1.0f / (std::fabs(theta) + std::sqrt(1.0f + theta * theta));
        if (theta < 0.0f)
            t = -t;
    }
    const float c = 1.0f / std::sqrt(1.0f + t * t);
    const float s = t * c;
    const float tau = s / (1.0f + c);
    h = t * a[p][q];
    z[p] -= h;
    z[q] += h;
    d[p] -= h;
    d[q] += h;
    a[p][q] = 0.0f;
    // Three stretches, because only elements above the diagonal are kept: the index pairs are
    // turned so that the row stays below the column.
    for (int j = 1; j < p; ++j)
        Rotate(a, j, p, j, q, s, tau);
    for (int j = p + 1; j < q; ++j)
        Rotate(a, p, j, j, q, s, tau);
    for (int j = q + 1; j <= n; ++j)
        Rotate(a, p, j, q, j, s, tau);
    for (int j = 1; j <= n; ++j)
        Rotate(v, j, p, j, q, s, tau);
}

} // namespace

COneBasedMatrix AllocOneBasedMatrix(int firstRow, int lastRow, int firstCol, int lastCol)
{
    return COneBasedMatrix(firstRow, lastRow, firstCol, lastCol);
}

COneBasedMatrix CopyToOneBasedMatrix(const MathMatrixBase<float>& matrix)
{
    COneBasedMatrix copy = AllocOneBasedMatrix(1, matrix.GetRows(), 1, matrix.GetCols());
    for (int r = 1; r <= matrix.GetRows(); ++r)
        for (int c = 1; c <= matrix.GetCols(); ++c)
            copy[r][c] = matrix.GetValue(r - 1, c - 1);
    return copy;
}

bool JacobiEigen(COneBasedMatrix& a, int n, std::vector<float>& eigenvalues, COneBasedMatrix& eigenvectors,
                 int& rotationCount)
{
    std::vector<float>& d = eigenvalues;
    COneBasedMatrix& v = eigenvectors;
    d.assign(n + 1, 0.0f);
    // b is the diagonal as of the start of the sweep. Adding a sweep's summed changes to it once
    // gathers less rounding error than d, which takes them singly.
    std::vector<float> b(n + 1, 0.0f);
    std::vector<float> z(n + 1, 0.0f);
    for (int p = 1; p <= n; ++p)
    {
        for (int q = 1; q <= n; ++q)
            v[p][q] = 0.0f;
        v[p][p] = 1.0f;
        b[p] = d[p] = a[p][p];
    }
    rotationCount = 0;

    for (int sweep = 1; sweep <= kMaxSweeps; ++sweep)
    {
        const float offDiagonal = OffDiagonalSum(a, n);
        // Orders 0 and 1 end here in the first sweep. A NaN above the diagonal never gives 0, so
        // such input fails after the last sweep.
        if (offDiagonal == 0.0f)
            return true;
        // For n = 3 and a sum of 4.5 this is 0.2 * 4.5 / 9 = 0.1, so the early sweeps spend
        // rotations on larger elements only.
        const float threshold = sweep < 4 ? 0.2f * offDiagonal / static_cast<float>(n * n) : 0.0f;
        for (int p = 1; p <= n - 1; ++p)
        {
            for (int q = p + 1; q <= n; ++q)
            {
                const float g = 100.0f * std::fabs(a[p][q]);
                if (sweep > 4 && IsNegligibleAgainst(g, d[p]) && IsNegligibleAgainst(g, d[q]))
                {
                    a[p][q] = 0.0f;
                }
                else if (std::fabs(a[p][q]) > threshold)
                {
                    RotatePair(a, n, p, q, g, d, z, v);
                    ++rotationCount;
                }
            }
        }
        for (int p = 1; p <= n; ++p)
        {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0.0f;
        }
    }
    return false;
}

bool SymmetricEigen(const MathMatrixBase<float>& matrix, MathMatrixBase<float>& eigenvectors,
                    MathMatrixBase<float>& eigenvalues)
{
    const int n = matrix.GetRows();
    if (matrix.GetCols() != n)
        return false;
    COneBasedMatrix work = CopyToOneBasedMatrix(matrix);
    // Copied only to get the right size; JacobiEigen overwrites it with the identity.
    COneBasedMatrix vectors = CopyToOneBasedMatrix(matrix);
    std::vector<float> values;
    int rotationCount = 0;
    if (!JacobiEigen(work, n, values, vectors, rotationCount))
        return false;

    // Built apart from the outputs, which therefore stay unchanged until nothing in the
    // decomposition can fail.
    MathMatrixBase<float> vectorResult(n, n);
    MathMatrixBase<float> valueResult(n, 1);
    for (int i = 0; i < n; ++i)
    {
        for (int k = 0; k < n; ++k)
            vectorResult.At(i, k) = vectors[i + 1][k + 1];
        valueResult.At(i, 0) = values[i + 1];
    }
    eigenvectors = vectorResult;
    eigenvalues = valueResult;
    return true;
}
