/*
 * Scatters points over a mesh so that a triangle's share follows its area. It first builds a
 * running sum of the areas; each sample then takes a position along that sum, finds the triangle
 * by binary search and draws a spot inside it. All draws come from one generator in a fixed order,
 * so adding or moving a draw changes the points after it.
 */
#include "transfer/SampleSurfacePoints.h"

#include "platform/Random.h"
#include "toolbox/CMesh.h"

#include <algorithm>
#include <cmath>

namespace
{

// A fraction in [0, 1) from two draws of the 15-bit generator.
double Fraction(Platform::CRandom15& random)
{
    // Two separate statements fix the order of the draws, which a single expression would leave to
    // the compiler. With M as the largest draw, the top result is ((M + 1)^2 - 1) / (M + 1)^2,
    // just below 1.
    const double high = random.Next();
    const double low = random.Next();
    return (high * (Platform::kRand15Max + 1.0) + low) /
           ((Platform::kRand15Max + 1.0) * (Platform::kRand15Max + 1.0));
}

double TriangleArea(const CMesh& mesh, const TRI& tri)
{
    const Toolbox::CPoint<float>& a = mesh.GetVertex(tri.GetVertex(0));
    const Toolbox::CVector<float> u = mesh.GetVertex(tri.GetVertex(1)) - a;
    const Toolbox::CVector<float> v = mesh.GetVertex(tri.GetVertex(2)) - a;
    Toolbox::CVector<float> n;
    n.Cross(u, v);
    return 0.5 * std::sqrt(static_cast<double>(n.x) * n.x + static_cast<double>(n.y) * n.y +
                           static_cast<double>(n.z) * n.z);
}

} // namespace

std::vector<Toolbox::CPoint<float>> SampleSurfacePoints(const CMesh& mesh, int count, unsigned seed)
{
    std::vector<double> summed;
    std::vector<int> triangles;
    double total = 0;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        if (!tri.IsSet())
            continue;
        const double area = TriangleArea(mesh, tri);
        // The negated test also catches NaN. A single non-finite area would spoil the running sum
        // for every later triangle.
        if (!(area > 0) || !std::isfinite(area))
            continue;
        total += area;
        summed.push_back(total);
        // Skipped triangles leave gaps, so a position in summed needs this list to lead back to
        // the mesh's triangle number.
        triangles.push_back(t);
    }
    std::vector<Toolbox::CPoint<float>> points;
    // Past this check summed has at least one entry, so summed.size() - 1 below cannot wrap
    // around.
    if (!(total > 0) || count <= 0)
        return points;
    points.reserve(static_cast<std::size_t>(count));
    Platform::CRandom15 random(seed);
    for (int k = 0; k < count; ++k)
    {
        // Each sample falls in its own equal slice of the total area: with count 4 and total 8,
        // sample k = 1 lies between 2 and 4.
        const double at = (k + Fraction(random)) / count * total;
        // Finds the first sum greater than at: for sums 1, 4, 6 and at = 4 that is index 2. The
        // limit covers rounding that brings at up to the total, where the search would return the
        // end.
        const std::size_t i = std::min<std::size_t>(
            static_cast<std::size_t>(std::upper_bound(summed.begin(), summed.end(), at) - summed.begin()),
            summed.size() - 1);
        const TRI& tri = mesh.GetTriangle(triangles[i]);
        // Uniform over the triangle: s = sqrt(r1), weights 1 - s, s (1 - r2), s r2.
        const float s = static_cast<float>(std::sqrt(Fraction(random)));
        const float r = static_cast<float>(Fraction(random));
        const Toolbox::CPoint<float>& a = mesh.GetVertex(tri.GetVertex(0));
        const Toolbox::CPoint<float>& b = mesh.GetVertex(tri.GetVertex(1));
        const Toolbox::CPoint<float>& c = mesh.GetVertex(tri.GetVertex(2));
        // The weights are not negative and add up to 1, which keeps the point within the triangle:
        // s = 0.5 and r = 0.5 give 0.5, 0.25 and 0.25.
        const float wa = 1 - s, wb = s * (1 - r), wc = s * r;
        points.emplace_back(wa * a.x + wb * b.x + wc * c.x, wa * a.y + wb * b.y + wc * c.y,
                            wa * a.z + wb * b.z + wc * c.z);
    }
    return points;
}
