/*
 * Sums signed volumes, areas and corner means over the part's triangles in one pass, then follows
 * a line from the middle of the largest triangle against the part's other triangles in a second.
 * The sign of the whole volume sets the line's direction, so the first pass must finish before the
 * second starts. The resulting point lies halfway to the nearest hit, or at the mean when no
 * usable hit exists.
 */
#include "toolbox/PointInsidePart.h"

#include "toolbox/CMesh.h"

#include <array>
#include <cmath>
#include <limits>

namespace
{

using Vec = std::array<double, 3>;

Vec Corner(const CMesh& mesh, int t, int k)
{
    const auto& p = mesh.GetVertex(mesh.GetTriangle(t).GetVertex(k));
    return {p.x, p.y, p.z};
}

Vec Minus(const Vec& a, const Vec& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec Cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const Vec& a, const Vec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The line parameter at which origin + t * direction meets triangle t (Moller-Trumbore), or infinity.
double Meet(const CMesh& mesh, int t, const Vec& origin, const Vec& direction)
{
    const Vec a = Corner(mesh, t, 0);
    const Vec e1 = Minus(Corner(mesh, t, 1), a), e2 = Minus(Corner(mesh, t, 2), a);
    const Vec p = Cross(direction, e2);
    const double det = Dot(e1, p);
    // A zero determinant means that the line runs parallel to the triangle's plane or that the
    // triangle has no area, so there is no single meeting point to divide out.
    if (det == 0)
        return std::numeric_limits<double>::infinity();
    const Vec s = Minus(origin, a);
    const double u = Dot(s, p) / det;
    const Vec q = Cross(s, e1);
    const double v = Dot(direction, q) / det;
    if (u < 0 || v < 0 || u + v > 1)
        return std::numeric_limits<double>::infinity();
    // Negative when the triangle lies behind origin; the caller's lower bound drops those.
    return Dot(e2, q) / det;
}

} // namespace

CPartInside PointInsidePart(const CMesh& mesh, const std::vector<int>& part)
{
    // Volumes and the mean taken about the part's first corner, which keeps them exact far from the origin.
    const Vec base = Corner(mesh, part.front(), 0);
    // largest starts below any area, so that even a part of zero-area triangles sets from, middle
    // and normal.
    double volume = 0, largest = -1, area = 0;
    int from = part.front();
    Vec mean{0, 0, 0}, middle{0, 0, 0}, normal{0, 0, 0};
    for (const int t : part)
    {
        const Vec a = Minus(Corner(mesh, t, 0), base), b = Minus(Corner(mesh, t, 1), base),
                  c = Minus(Corner(mesh, t, 2), base);
        // Each term is six times the signed volume of the tetrahedron between base and the
        // triangle, hence the division by 6 below.
        volume += Dot(a, Cross(b, c));
        for (int k = 0; k < 3; ++k)
            mean[k] += (a[k] + b[k] + c[k]) / (3.0 * static_cast<double>(part.size()));
        const Vec n = Cross(Minus(b, a), Minus(c, a));
        const double twice = std::sqrt(Dot(n, n)); // twice the triangle's area
        area += twice / 2;
        if (twice > largest)
        {
            largest = twice, from = t;
            middle = {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
            normal = twice > 0 ? Vec{n[0] / twice, n[1] / twice, n[2] / twice} : n;
        }
    }
    CPartInside inside;
    inside.solid = volume > 0;
    inside.volume = std::abs(volume) / 6;
    inside.area = area;
    // Into the region: against the facing of a solid's wall, along that of a cavity's.
    const double sign = inside.solid ? -1 : 1;
    const Vec direction{sign * normal[0], sign * normal[1], sign * normal[2]};
    double nearest = std::numeric_limits<double>::infinity();
    const Vec origin{middle[0] + base[0], middle[1] + base[1], middle[2] + base[2]};
    // direction has length 1, so hits are measured as lengths; this bound grows with the largest
    // triangle's size and drops hits that are only rounding error.
    const double least = 1e-9 * std::sqrt(largest);
    for (const int t : part)
    {
        // The starting triangle counts as 0, which the test below rejects because least is not
        // negative.
        const double at = t == from ? 0 : Meet(mesh, t, origin, direction);
        if (at > least && at < nearest)
            nearest = at;
    }
    const Vec point =
        std::isfinite(nearest) && largest > 0
            ? Vec{origin[0] + direction[0] * nearest / 2, origin[1] + direction[1] * nearest / 2,
                  origin[2] + direction[2] * nearest / 2}
            : Vec{mean[0] + base[0], mean[1] + base[1], mean[2] + base[2]};
    inside.point = Toolbox::CPoint<float>(static_cast<float>(point[0]), static_cast<float>(point[1]),
                                          static_cast<float>(point[2]));
    return inside;
}
