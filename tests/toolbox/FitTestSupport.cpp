/*
 * Builds repeatable inputs for tests: seeded random points, point sets with missing entries,
 * rotated and shifted copies, and two triangle meshes. A matrix from RotationAbout can go straight
 * into Moved, which computes in double and rounds to float only when it stores a point. Sphere and
 * Plane first work out positions and index triples, then hand both to Build, which makes the mesh.
 */
#include "FitTestSupport.h"

#include "toolbox/CMesh.h"

#include <cmath>
#include <numbers>
#include <random>

namespace FitTestSupport
{

std::vector<Point> RandomPoints(int count, std::uint32_t seed, float scale)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-scale, scale);
    std::vector<Point> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        // Three separate draws fix the order: function arguments are evaluated in unspecified
        // order, so drawing inside the call could swap x, y and z between compilers.
        const float x = coordinate(random);
        const float y = coordinate(random);
        const float z = coordinate(random);
        points.emplace_back(x, y, z);
    }
    return points;
}

CSimplePointSet MakeSet(const std::vector<Point>& points, const std::vector<int>& missing)
{
    CSimplePointSet set;
    set.Reserve(static_cast<int>(points.size()));
    for (const Point& p : points)
        set.AddPoint(p, false, 0);
    // Indices count from 0 in the order of points, so the flags are set once the points are in.
    for (int i : missing)
        set.SetMissing(i, true);
    return set;
}

std::vector<Point> PointsOf(const CSimplePointSet& set)
{
    std::vector<Point> points;
    for (int i = 0; i < set.GetCount(); ++i)
        points.push_back(*set.GetPoint(i));
    return points;
}

Matrix3 RotationAbout(std::array<double, 3> axis, double angleDeg)
{
    // The axis must not be zero, as its length divides the components below.
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    const double x = axis[0] / length, y = axis[1] / length, z = axis[2] / length;
    const double a = angleDeg * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a), t = 1 - c;
    // Rows of the matrix, applied to column vectors. For 90 degrees about z, c is 0 and s and t
    // are 1, so the rows are (0, -1, 0), (1, 0, 0), (0, 0, 1) and the x axis turns to y.
    return {{{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
             {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
             {t * x * z - s * y, t * y * z + s * x, t * z * z + c}}};
}

std::vector<Point> Moved(const std::vector<Point>& points, const Matrix3& r, const std::array<double, 3>& t)
{
    std::vector<Point> moved;
    for (const Point& p : points)
    {
        double q[3];
        for (int k = 0; k < 3; ++k)
            q[k] = r[k][0] * p.x + r[k][1] * p.y + r[k][2] * p.z + t[k];
        moved.emplace_back(float(q[0]), float(q[1]), float(q[2]));
    }
    return moved;
}

namespace
{

// A mesh of positions and triangles with corners set through the knots.
CMesh Build(const std::vector<Point>& positions, const std::vector<std::array<int, 3>>& triangles)
{
    CMesh mesh;
    mesh.Allocate(static_cast<int>(positions.size()), static_cast<int>(triangles.size()));
    for (std::size_t i = 0; i < positions.size(); ++i)
        mesh.GetVertex(static_cast<int>(i)) = positions[i];
    // Corners are pointers to the mesh's own knots, so this has to follow Allocate.
    for (std::size_t j = 0; j < triangles.size(); ++j)
        for (int k = 0; k < 3; ++k)
            mesh.GetTriangle(static_cast<int>(j)).SetCorner(k, &mesh.GetKnot(triangles[j][k]));
    return mesh;
}

} // namespace

CMesh Sphere(float radius, const Point& centre, int stacks, int slices)
{
    std::vector<Point> positions;
    positions.emplace_back(centre.x, centre.y, centre.z + radius);
    for (int i = 1; i < stacks; ++i)
    {
        const double polar = std::numbers::pi * i / stacks;
        for (int j = 0; j < slices; ++j)
        {
            const double azimuth = 2 * std::numbers::pi * j / slices;
            positions.emplace_back(float(centre.x + radius * std::sin(polar) * std::cos(azimuth)),
                                   float(centre.y + radius * std::sin(polar) * std::sin(azimuth)),
                                   float(centre.z + radius * std::cos(polar)));
        }
    }
    positions.emplace_back(centre.x, centre.y, centre.z - radius);
    const int south = static_cast<int>(positions.size()) - 1;
    // Index 0 is the north pole, so ring 1 starts at index 1. The modulo closes each ring: with 8
    // slices, ring(2, 8) is 9, the same as ring(2, 0).
    auto ring = [slices](int i, int j) { return 1 + (i - 1) * slices + (j % slices); };
    std::vector<std::array<int, 3>> triangles;
    for (int j = 0; j < slices; ++j)
    {
        triangles.push_back({0, ring(1, j), ring(1, j + 1)});
        // With 2 stacks this loop adds nothing, and the triangles at the two poles share the
        // single ring.
        for (int i = 1; i + 1 < stacks; ++i)
        {
            triangles.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
            triangles.push_back({ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
        }
        triangles.push_back({ring(stacks - 1, j), south, ring(stacks - 1, j + 1)});
    }
    return Build(positions, triangles);
}

CMesh Plane(float halfSize, int cells)
{
    std::vector<Point> positions;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
            positions.emplace_back(-halfSize + 2 * halfSize * i / cells, -halfSize + 2 * halfSize * j / cells,
                                   0.0f);
    std::vector<std::array<int, 3>> triangles;
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i)
        {
            // With 2 cells a row has 3 points, so the cell at i = 1, j = 1 has corners 4, 5, 8 and
            // 7. Both triangles run counterclockwise seen from positive z.
            const int a = j * (cells + 1) + i;
            triangles.push_back({a, a + 1, a + cells + 2});
            triangles.push_back({a, a + cells + 2, a + cells + 1});
        }
    return Build(positions, triangles);
}

} // namespace FitTestSupport
