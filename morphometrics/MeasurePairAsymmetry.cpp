#include "morphometrics/MeasurePairAsymmetry.h"

#include "morphometrics/ComputeSymmetricEigen.h"
#include "morphometrics/SingularValueDecomposition.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/MathMatrixBase.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

using Vector = std::array<double, 3>;

double Dot(const Vector& a, const Vector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vector Map(const MathMatrixBase<float>& m, const Toolbox::CPoint<float>& p)
{
    Vector q{};
    for (int r = 0; r < 3; ++r)
        q[r] =
            double(m.GetValue(r, 0)) * p.x + double(m.GetValue(r, 1)) * p.y + double(m.GetValue(r, 2)) * p.z;
    return q;
}

} // namespace

double MeasurePairAsymmetry(const CSimplePointSet& points, const MathMatrixBase<float>& m)
{
    std::vector<Vector> differences;
    std::vector<Vector> midpoints;
    std::vector<Vector> mapped;
    for (int k = 0; 2 * k + 1 < points.GetCount(); ++k)
    {
        if (points.IsMissing(2 * k) || points.IsMissing(2 * k + 1))
            continue;
        const Vector a = Map(m, *points.GetPoint(2 * k));
        const Vector b = Map(m, *points.GetPoint(2 * k + 1));
        differences.push_back({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
        midpoints.push_back({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2});
        mapped.push_back(a);
        mapped.push_back(b);
    }
    if (differences.empty())
        return -1;
    Vector centre{};
    for (const Vector& p : mapped)
        for (int r = 0; r < 3; ++r)
            centre[r] += p[r] / mapped.size();
    double size = 0;
    for (const Vector& p : mapped)
        for (int r = 0; r < 3; ++r)
            size += (p[r] - centre[r]) * (p[r] - centre[r]);
    MathMatrixBase<double> scatter(3, 3);
    for (const Vector& d : differences)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                scatter.At(r, c) += d[r] * d[c];
    MathMatrixBase<double> values;
    MathMatrixBase<double> vectors;
    if (!(size > 0) || !std::isfinite(size) || !ComputeSymmetricEigen(scatter, values, vectors))
        return -1;
    const Vector normal = {vectors.GetValue(0, 0), vectors.GetValue(1, 0), vectors.GetValue(2, 0)};
    double across = 0;
    double meanAlong = 0;
    for (std::size_t k = 0; k < differences.size(); ++k)
    {
        const double along = Dot(differences[k], normal);
        for (int r = 0; r < 3; ++r)
            across += std::pow(differences[k][r] - along * normal[r], 2);
        meanAlong += Dot(midpoints[k], normal) / differences.size();
    }
    double spread = 0;
    for (const Vector& midpoint : midpoints)
        spread += std::pow(Dot(midpoint, normal) - meanAlong, 2);
    return std::sqrt((across + spread) / size);
}

bool ArePairsMirrorImages(const CSimplePointSet& points)
{
    MathMatrixBase<float> identity(3, 3);
    for (int r = 0; r < 3; ++r)
        identity.SetValue(r, r, 1);
    const double asymmetry = MeasurePairAsymmetry(points, identity);
    return asymmetry >= 0 && asymmetry <= kMirrorPairsAsymmetry;
}

double MeasureAnisotropy(const MathMatrixBase<float>& m)
{
    MathMatrixBase<double> d(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            d.SetValue(r, c, m.GetValue(r, c));
    MathMatrixBase<double> u;
    MathMatrixBase<double> s;
    MathMatrixBase<double> vt;
    if (!SingularValueDecomposition(d, u, s, vt) || !(s.GetValue(2, 2) > 0) ||
        !std::isfinite(s.GetValue(0, 0)))
        return std::numeric_limits<double>::infinity();
    return s.GetValue(0, 0) / s.GetValue(2, 2);
}
