#include "morphometrics/MeasurePairAsymmetry.h"

#include "morphometrics/ComputeSymmetricEigen.h"
#include "morphometrics/SingularValueDecomposition.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/MathMatrixBase.h"

#include <algorithm>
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

// The complete pairs mapped by m, with their mirror normal (the dominant direction of their differences),
// the mean of their midpoints along it and the summed squared distances of their points from their centre.
struct CMappedPairs
{
    std::vector<Vector> differences;
    std::vector<Vector> midpoints;
    // Each pair's RMS distance of its two points from the centre.
    std::vector<double> reach;
    Vector normal{};
    double meanAlong = 0;
    double size = 0;
};

bool MapPairs(const CSimplePointSet& points, const MathMatrixBase<float>& m, CMappedPairs& pairs)
{
    std::vector<Vector> mapped;
    for (int k = 0; 2 * k + 1 < points.GetCount(); ++k)
    {
        if (points.IsMissing(2 * k) || points.IsMissing(2 * k + 1))
            continue;
        const Vector a = Map(m, *points.GetPoint(2 * k));
        const Vector b = Map(m, *points.GetPoint(2 * k + 1));
        pairs.differences.push_back({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
        pairs.midpoints.push_back({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2});
        mapped.push_back(a);
        mapped.push_back(b);
    }
    if (pairs.differences.empty())
        return false;
    Vector centre{};
    for (const Vector& p : mapped)
        for (int r = 0; r < 3; ++r)
            centre[r] += p[r] / mapped.size();
    for (std::size_t i = 0; i < mapped.size(); i += 2)
    {
        double squares = 0;
        for (const Vector& p : {mapped[i], mapped[i + 1]})
            for (int r = 0; r < 3; ++r)
                squares += (p[r] - centre[r]) * (p[r] - centre[r]);
        pairs.size += squares;
        pairs.reach.push_back(std::sqrt(squares / 2));
    }
    MathMatrixBase<double> scatter(3, 3);
    for (const Vector& d : pairs.differences)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                scatter.At(r, c) += d[r] * d[c];
    MathMatrixBase<double> values;
    MathMatrixBase<double> vectors;
    if (!(pairs.size > 0) || !std::isfinite(pairs.size) || !ComputeSymmetricEigen(scatter, values, vectors))
        return false;
    pairs.normal = {vectors.GetValue(0, 0), vectors.GetValue(1, 0), vectors.GetValue(2, 0)};
    for (const Vector& midpoint : pairs.midpoints)
        pairs.meanAlong += Dot(midpoint, pairs.normal) / pairs.midpoints.size();
    return true;
}

// Pair k's squared departure from a mirror image about the pairs' plane: its difference across the
// normal and its midpoint's distance from the plane.
double SquaredDeparture(const CMappedPairs& pairs, std::size_t k)
{
    const Vector& d = pairs.differences[k];
    const double along = Dot(d, pairs.normal);
    double across = 0;
    for (int r = 0; r < 3; ++r)
        across += std::pow(d[r] - along * pairs.normal[r], 2);
    return across + std::pow(Dot(pairs.midpoints[k], pairs.normal) - pairs.meanAlong, 2);
}

} // namespace

double MeasurePairAsymmetry(const CSimplePointSet& points, const MathMatrixBase<float>& m)
{
    CMappedPairs pairs;
    if (!MapPairs(points, m, pairs))
        return -1;
    double sum = 0;
    for (std::size_t k = 0; k < pairs.differences.size(); ++k)
        sum += SquaredDeparture(pairs, k);
    return std::sqrt(sum / pairs.size);
}

std::vector<double> MeasureEachPairsAsymmetry(const CSimplePointSet& points, const MathMatrixBase<float>& m)
{
    CMappedPairs pairs;
    if (!MapPairs(points, m, pairs))
        return {};
    // Each pair against its own reach from the centre, or the pairs' RMS reach where that is more: a
    // distortion left undone moves a far pair in proportion to its reach, while noise moves a near pair
    // as much as any.
    const double radius = std::sqrt(pairs.size / (2.0 * pairs.differences.size()));
    std::vector<double> each;
    for (std::size_t k = 0; k < pairs.differences.size(); ++k)
        each.push_back(std::sqrt(SquaredDeparture(pairs, k)) / std::max(pairs.reach[k], radius));
    return each;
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
    double s[3];
    if (!SingularValues3x3(m, s) || !(s[2] > 0) || !std::isfinite(s[0]))
        return std::numeric_limits<double>::infinity();
    return s[0] / s[2];
}
