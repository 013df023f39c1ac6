/*
 * Integrates over a mesh's triangles to get the area-weighted centroid, mean squared distance and
 * covariance of its surface. ForEachTriangle hands each triangle's corners and area to a callback,
 * and MeasureSurfaceMoments runs it twice: the first pass yields the total area and centroid, and
 * the second needs that centroid to take the corners relative to it. Sums are kept in double and
 * divided by the area at the end; the centroid and spread are then narrowed to float.
 */
#include "transfer/SurfaceMoments.h"

#include "toolbox/CMesh.h"

#include <array>
#include <cmath>

namespace
{

using Corner = std::array<double, 3>;

Corner At(const CMesh& mesh, int vertex)
{
    const Toolbox::CPoint<float>& p = mesh.GetVertex(vertex);
    return {p.x, p.y, p.z};
}

double Dot(const Corner& a, const Corner& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Half the length of the cross product of two edges. A triangle whose corners coincide or lie on
// one line gives 0 and so adds nothing to any sum.
double Area(const Corner& a, const Corner& b, const Corner& c)
{
    const Corner u = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const Corner v = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const Corner n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return 0.5 * std::sqrt(Dot(n, n));
}

// The triangle's corners taken relative to origin.
std::array<Corner, 3> Relative(const std::array<Corner, 3>& corners, const Corner& origin)
{
    std::array<Corner, 3> result{};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            result[k][i] = corners[k][i] - origin[i];
    return result;
}

template <typename PerTriangle> void ForEachTriangle(const CMesh& mesh, PerTriangle perTriangle)
{
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        const std::array<Corner, 3> corners = {At(mesh, tri.GetVertex(0)), At(mesh, tri.GetVertex(1)),
                                               At(mesh, tri.GetVertex(2))};
        perTriangle(corners, Area(corners[0], corners[1], corners[2]));
    }
}

} // namespace

bool MeasureSurfaceMoments(const CMesh& mesh, CSurfaceMoments& moments)
{
    double area = 0;
    Corner sum = {0, 0, 0};
    ForEachTriangle(mesh,
                    [&](const std::array<Corner, 3>& c, double a)
                    {
                        area += a;
                        // A triangle's centroid is the mean of its corners, weighted here by its
                        // area: x values 0, 3 and 6 with area 2 add 2 * 9 / 3 = 6.
                        for (int i = 0; i < 3; ++i)
                            sum[i] += a * (c[0][i] + c[1][i] + c[2][i]) / 3;
                    });
    // Written as a negated comparison so that a NaN area is refused too; the divisions below need
    // a finite, positive area.
    if (!(area > 0) || !std::isfinite(area))
        return false;
    const Corner centroid = {sum[0] / area, sum[1] / area, sum[2] / area};
    // The mean of x x^T over a triangle with corners a, b, c (relative to the centroid) is
    // (a a^T + b b^T + c c^T + s s^T) / 12 with s = a + b + c; its trace is
    // (|a|^2 + |b|^2 + |c|^2 + a.b + b.c + c.a) / 6.
    double second = 0;
    double covariance[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    ForEachTriangle(mesh,
                    [&](const std::array<Corner, 3>& corners, double a)
                    {
                        const std::array<Corner, 3> c = Relative(corners, centroid);
                        // This equals the trace of what the covariance loop adds, since |s|^2 is
                        // the sum of the squared corners plus twice the three mixed products.
                        // Change both formulas together, or spread and the trace drift apart.
                        second += a *
                                  (Dot(c[0], c[0]) + Dot(c[1], c[1]) + Dot(c[2], c[2]) + Dot(c[0], c[1]) +
                                   Dot(c[1], c[2]) + Dot(c[2], c[0])) /
                                  6;
                        const Corner s = {c[0][0] + c[1][0] + c[2][0], c[0][1] + c[1][1] + c[2][1],
                                          c[0][2] + c[1][2] + c[2][2]};
                        for (int i = 0; i < 3; ++i)
                            for (int j = 0; j < 3; ++j)
                                covariance[i][j] += a *
                                                    (c[0][i] * c[0][j] + c[1][i] * c[1][j] +
                                                     c[2][i] * c[2][j] + s[i] * s[j]) /
                                                    12;
                    });
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            moments.covariance[i][j] = covariance[i][j] / area;
    moments.centroid = Toolbox::CPoint<float>(
        static_cast<float>(centroid[0]), static_cast<float>(centroid[1]), static_cast<float>(centroid[2]));
    moments.spread = static_cast<float>(second / area);
    return moments.spread > 0;
}
