/*
 * Builds mirror-symmetric point pairs, distorts them by a known matrix and scores the asymmetry
 * that a correcting matrix leaves. The steps are tied together by point order: pair k sits at
 * indexes 2k and 2k + 1, written so by MirrorPairs, kept by Deform and relied on by
 * MirrorAsymmetry. Matrices hold doubles but points hold floats, so Deform rounds, and tests
 * compare scores with small limits instead of exact zero.
 */
#include "RetrodeformationFixtures.h"

#include "morphometrics/ComputeSymmetricEigen.h"

#include <cmath>

namespace RetrodeformationFixtures
{

CSimplePointSet MirrorPairs(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1, 1);
    CSimplePointSet points;
    for (int k = 0; k < count; ++k)
    {
        // x stays between about 0.3 and 2.7, so the two ends of a pair never meet on the mirror
        // plane.
        const float x = 1.5f + 1.2f * unit(random);
        const float y = 4 * unit(random);
        const float z = 2 * unit(random);
        points.AddPoint({-x, y, z}, false, 0);
        points.AddPoint({x, y, z}, false, 0);
    }
    return points;
}

CSimplePointSet Deform(const CSimplePointSet& points, const Matrix3& f)
{
    CSimplePointSet out(points);
    for (int i = 0; i < out.GetCount(); ++i)
    {
        const Toolbox::CPoint<float> p = *points.GetPoint(i);
        Toolbox::CPoint<float> q;
        for (int r = 0; r < 3; ++r)
            q[r] = static_cast<float>(f[r][0] * p.x + f[r][1] * p.y + f[r][2] * p.z);
        out.SetPoint(i, q);
    }
    return out;
}

// Applied to a column vector, the product does b first, then a.
Matrix3 Multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                out[r][c] += a[r][k] * b[k][c];
    return out;
}

Matrix3 Inverse(const Matrix3& m)
{
    Matrix3 out{};
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            // Exchanging r and c transposes the cofactors, and the cyclic indexes supply their
            // signs: r = 0, c = 1 gives m[2][1] * m[0][2] - m[2][2] * m[0][1], already negated.
            // det must not be 0.
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            out[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    return out;
}

Matrix3 ToMatrix3(const MathMatrixBase<float>& m)
{
    Matrix3 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = m.GetValue(r, c);
    return out;
}

double MaxDifference(const Matrix3& a, const Matrix3& b)
{
    double largest = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(a[r][c] - b[r][c]));
    return largest;
}

double MirrorAsymmetry(const CSimplePointSet& points, const Matrix3& m)
{
    const CSimplePointSet corrected = Deform(points, m);
    const int pairs = corrected.GetCount() / 2;
    MathMatrixBase<double> scatter(3, 3);
    std::vector<std::array<double, 3>> deltas;
    std::vector<std::array<double, 3>> middles;
    double size = 0;
    for (int k = 0; k < pairs; ++k)
    {
        const auto& a = *corrected.GetPoint(2 * k);
        const auto& b = *corrected.GetPoint(2 * k + 1);
        std::array<double, 3> delta{};
        std::array<double, 3> middle{};
        for (int r = 0; r < 3; ++r)
        {
            delta[r] = double(a[r]) - b[r];
            middle[r] = (double(a[r]) + b[r]) / 2;
            size += double(a[r]) * a[r] + double(b[r]) * b[r];
        }
        // Outer products are equal for delta and -delta, so the order of a pair's ends does not
        // affect n.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                scatter.At(r, c) += delta[r] * delta[c];
        deltas.push_back(delta);
        middles.push_back(middle);
    }
    MathMatrixBase<double> values;
    MathMatrixBase<double> vectors;
    // Without a direction there is no score; 1e9 fails any test for a small asymmetry.
    if (!ComputeSymmetricEigen(scatter, values, vectors))
        return 1e9;
    const double n[3] = {vectors.GetValue(0, 0), vectors.GetValue(1, 0), vectors.GetValue(2, 0)};
    double across = 0;
    double meanAlong = 0;
    for (int k = 0; k < pairs; ++k)
    {
        const double along = deltas[k][0] * n[0] + deltas[k][1] * n[1] + deltas[k][2] * n[2];
        for (int r = 0; r < 3; ++r)
            across += std::pow(deltas[k][r] - along * n[r], 2);
        meanAlong += (middles[k][0] * n[0] + middles[k][1] * n[1] + middles[k][2] * n[2]) / pairs;
    }
    // Spread is taken about the mean, so the mirror plane may lie off the origin. Pairs (-1, 0,
    // 0), (1, 0, 0) and (0, 0, 0), (2, 0, 0) have midpoints 0 and 1 along x: spread 0.5, across 0,
    // size 6, score about 0.29.
    double spread = 0;
    for (int k = 0; k < pairs; ++k)
        spread += std::pow(middles[k][0] * n[0] + middles[k][1] * n[1] + middles[k][2] * n[2] - meanAlong, 2);
    return std::sqrt((across + spread) / size);
}

CRetrodeformationRequest MakeRequest(const CSimplePointSet& points, int method, std::array<float, 3> normal)
{
    CRetrodeformationRequest request;
    request.points = points;
    request.method = method;
    // Position first, then the normal, which is passed on without being scaled to unit length.
    request.centreVertex = {0, 0, 0, normal[0], normal[1], normal[2]};
    return request;
}

} // namespace RetrodeformationFixtures
