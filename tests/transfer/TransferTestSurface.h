#pragma once

// A closed analytic surface with features for transfer tests and benchmarks: an ellipsoid carrying three
// bumps, tessellated as a geodesic sphere (20 n^2 triangles) whose directions can be turned first, so two
// tessellations of the same surface differ. Deform() is a known smooth deformation (bend, scale 1.3,
// rotation, translation) to check transferred landmarks against.

#include "toolbox/CMesh.h"
#include "toolbox/ClosestPointOnTriangle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace TransferTestSurface
{

using Point = Toolbox::CPoint<float>;

struct Direction
{
    double x, y, z;
};

inline Direction Normalised(Direction d)
{
    const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {d.x / l, d.y / l, d.z / l};
}

// The surface point in unit direction d.
inline Point Surface(const Direction& d)
{
    static const Direction bumps[3] = {Normalised({1, 0.3, 0.2}), Normalised({-0.2, 1, 0.5}),
                                       Normalised({0.1, -0.4, -1})};
    double r = 1;
    for (const Direction& b : bumps)
    {
        const double dx = d.x - b.x, dy = d.y - b.y, dz = d.z - b.z;
        r += 0.3 * std::exp(-(dx * dx + dy * dy + dz * dz) / 0.08);
    }
    return Point(static_cast<float>(1.5 * r * d.x), static_cast<float>(1.0 * r * d.y),
                 static_cast<float>(0.8 * r * d.z));
}

// Rotation by angle about a unit axis, applied to a direction.
inline Direction Turn(const Direction& v, const Direction& axis, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double dot = axis.x * v.x + axis.y * v.y + axis.z * v.z;
    const Direction cross{axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z,
                          axis.x * v.y - axis.y * v.x};
    return {v.x * c + cross.x * s + axis.x * dot * (1 - c), v.y * c + cross.y * s + axis.y * dot * (1 - c),
            v.z * c + cross.z * s + axis.z * dot * (1 - c)};
}

// The known deformation: bend, scale 1.3, turn 0.5 rad about (1, 2, 3), move by (3, -1, 2).
inline Point Deform(const Point& p)
{
    const Direction bent{p.x, p.y + 0.05 * p.x * p.x, p.z};
    const Direction turned = Turn({1.3 * bent.x, 1.3 * bent.y, 1.3 * bent.z}, Normalised({1, 2, 3}), 0.5);
    return Point(static_cast<float>(turned.x + 3), static_cast<float>(turned.y - 1),
                 static_cast<float>(turned.z + 2));
}

// The surface as a geodesic sphere of frequency n (20 n^2 triangles, facing outwards), its directions
// turned by turn radians about (0.3, 0.5, 0.8) first; deformed by Deform() when deformed.
inline CMesh Build(int n, double turn, bool deformed)
{
    const double t = (1 + std::sqrt(5.0)) / 2;
    const std::array<Direction, 12> ico{{{-1, t, 0},
                                         {1, t, 0},
                                         {-1, -t, 0},
                                         {1, -t, 0},
                                         {0, -1, t},
                                         {0, 1, t},
                                         {0, -1, -t},
                                         {0, 1, -t},
                                         {t, 0, -1},
                                         {t, 0, 1},
                                         {-t, 0, -1},
                                         {-t, 0, 1}}};
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    const Direction axis = Normalised({0.3, 0.5, 0.8});
    std::vector<Point> points;
    std::map<std::tuple<long, long, long>, int> index;
    auto vertex = [&](const Direction& raw)
    {
        const Direction d = Normalised(raw);
        const auto key =
            std::make_tuple(std::lround(d.x * 1e7), std::lround(d.y * 1e7), std::lround(d.z * 1e7));
        const auto found = index.find(key);
        if (found != index.end())
            return found->second;
        const Point p = Surface(Turn(d, axis, turn));
        points.push_back(deformed ? Deform(p) : p);
        index.emplace(key, static_cast<int>(points.size()) - 1);
        return static_cast<int>(points.size()) - 1;
    };
    std::vector<std::array<int, 3>> triangles;
    for (const auto& f : faces)
    {
        const Direction a = ico[f[0]], b = ico[f[1]], c = ico[f[2]];
        auto at = [&](int i, int j)
        {
            const double u = double(i) / n, v = double(j) / n, w = 1 - u - v;
            return vertex(
                {w * a.x + u * b.x + v * c.x, w * a.y + u * b.y + v * c.y, w * a.z + u * b.z + v * c.z});
        };
        for (int i = 0; i < n; ++i)
            for (int j = 0; i + j < n; ++j)
            {
                triangles.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
                if (i + j + 1 < n)
                    triangles.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
            }
    }
    CMesh mesh;
    mesh.Allocate(static_cast<int>(points.size()), static_cast<int>(triangles.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        mesh.GetVertex(static_cast<int>(i)) = points[i];
    for (std::size_t k = 0; k < triangles.size(); ++k)
        for (int c = 0; c < 3; ++c)
            mesh.GetTriangle(static_cast<int>(k)).SetCorner(c, &mesh.GetKnot(triangles[k][c]));
    mesh.ComputeVertexNormals();
    return mesh;
}

// The length of the diagonal of mesh's bounding box.
inline float BoxDiagonal(const CMesh& mesh)
{
    Point lo = mesh.GetVertex(0), hi = lo;
    for (const Point& p : mesh.GetVertices())
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    return (hi - lo).Length();
}

// The distance from p to the nearest triangle of mesh (every triangle tried).
inline float DistanceToSurface(const CMesh& mesh, const Point& p)
{
    float best = INFINITY;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        const Point q =
            ClosestPointOnTriangle(p, mesh.GetVertex(tri.GetVertex(0)), mesh.GetVertex(tri.GetVertex(1)),
                                   mesh.GetVertex(tri.GetVertex(2)));
        best = std::min(best, (p - q).Length());
    }
    return best;
}

// count points of the (undeformed) surface in directions drawn from a seeded generator.
inline std::vector<Point> Landmarks(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> normal;
    std::vector<Point> points;
    for (int k = 0; k < count; ++k)
        points.push_back(Surface(Normalised({normal(random), normal(random), normal(random)})));
    return points;
}

} // namespace TransferTestSurface
