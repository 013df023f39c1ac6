/*
 * Builds small meshes of known shape and measures them by brute force, as a reference for faster
 * distance code. The shapes are lists of positions and corner indices that MakeMesh turns into a
 * CMesh. Distance gives the unsigned distance to the nearest triangle, and Winding tells inside
 * from outside on a closed mesh, so together they give a signed reference. Both visit every
 * triangle for each query point, which suits small meshes only.
 */
#pragma once

#include "toolbox/CMesh.h"
#include "toolbox/NoisySphere.h"
#include "toolbox/SampledHausdorff.h"

#include <array>
#include <cmath>
#include <vector>

// Meshes and exact reference distances for the distance-field tests.
namespace FieldTestMeshes
{

using Corners = std::array<int, 3>;

// A corner index outside the positions is skipped, which leaves that corner unset instead of
// reading past the vertices. A test can therefore ask for an incomplete triangle, and Distance
// passes over those that are not set.
inline CMesh MakeMesh(const std::vector<std::array<float, 3>>& positions,
                      const std::vector<Corners>& triangles)
{
    CMesh mesh(CMesh::kUpdateVertexNormals);
    // The storage must exist first, because the corners below are set from the addresses of this
    // mesh's knots.
    mesh.Allocate(static_cast<int>(positions.size()), static_cast<int>(triangles.size()));
    mesh.SetColored(false);
    for (std::size_t i = 0; i < positions.size(); ++i)
        mesh.GetVertex(static_cast<int>(i)) = {positions[i][0], positions[i][1], positions[i][2]};
    for (std::size_t j = 0; j < triangles.size(); ++j)
        for (int k = 0; k < 3; ++k)
            if (triangles[j][k] >= 0 && triangles[j][k] < static_cast<int>(positions.size()))
                mesh.GetTriangle(static_cast<int>(j)).SetCorner(k, &mesh.GetKnot(triangles[j][k]));
    return mesh;
}

// The cube [-1, 1]^3 of 12 outward triangles.
inline CMesh Cube()
{
    std::vector<std::array<float, 3>> p;
    // The bits of i choose the signs of x, y and z in that order, so vertex 5 (binary 101) is (1,
    // -1, 1).
    for (int i = 0; i < 8; ++i)
        p.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    // Each two rows form one face, in the order -z, +z, -y, +y, -x, +x. The corner order gives the
    // outward normal: for 0, 2, 1 it is (0, 2, 0) x (2, 0, 0), which points to -z.
    return MakeMesh(p, {{0, 2, 1},
                        {1, 2, 3},
                        {4, 5, 6},
                        {5, 7, 6},
                        {0, 1, 4},
                        {1, 5, 4},
                        {2, 6, 3},
                        {3, 6, 7},
                        {0, 4, 2},
                        {2, 4, 6},
                        {1, 3, 5},
                        {3, 7, 5}});
}

// A torus about the z axis, outward.
inline CMesh Torus(float major, float minor, int n, int m)
{
    std::vector<std::array<float, 3>> p;
    std::vector<Corners> t;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            // u goes around the z axis and v around the tube. Vertex (i, j) is stored at i * m +
            // j, which the index function below relies on.
            const double u = 2 * M_PI * i / n, v = 2 * M_PI * j / m;
            p.push_back({static_cast<float>((major + minor * std::cos(v)) * std::cos(u)),
                         static_cast<float>((major + minor * std::cos(v)) * std::sin(u)),
                         static_cast<float>(minor * std::sin(v))});
        }
    // Both indices wrap, so the last ring joins the first and the surface closes without duplicate
    // vertices: at(n, j) is j.
    const auto at = [&](int i, int j) { return ((i + n) % n) * m + (j + m) % m; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            // Each cell of the (u, v) lattice gives two triangles, 2 * n * m in all, with u before
            // v in the corner order so that the normals point out of the tube.
            t.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            t.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return MakeMesh(p, t);
}

// The two-triangle unit square in z = 0.
inline CMesh Square()
{
    return MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
}

// The triangles of a unit sphere whose corners all lie at z >= 0.
inline CMesh Hemisphere(int frequency)
{
    const CMesh sphere = NoisySphere::Make(frequency, 0.0f);
    std::vector<std::array<float, 3>> p;
    // All vertices are kept, even those no remaining triangle uses, so the sphere's indices stay
    // valid unchanged.
    for (int i = 0; i < sphere.GetVertexCount(); ++i)
        p.push_back({sphere.GetVertex(i).x, sphere.GetVertex(i).y, sphere.GetVertex(i).z});
    std::vector<Corners> t;
    for (int j = 0; j < sphere.GetTriangleCount(); ++j)
    {
        const TRI& tri = sphere.GetTriangle(j);
        bool upper = true;
        // The small tolerance keeps triangles whose corners on the equator were rounded to just
        // below zero.
        for (int k = 0; k < 3; ++k)
            upper = upper && sphere.GetVertex(tri.GetVertex(k)).z >= -1e-6f;
        if (upper)
            t.push_back({tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2)});
    }
    return MakeMesh(p, t);
}

using Point = SampledHausdorff::Point;

inline Point At(const CMesh& mesh, int v)
{
    return {mesh.GetVertex(v).x, mesh.GetVertex(v).y, mesh.GetVertex(v).z};
}

// The exact distance from p to the mesh, in double.
inline double Distance(const CMesh& mesh, const Point& p)
{
    // Stays infinite when the mesh has no set triangle, and infinity is then the result.
    double best = INFINITY;
    for (int j = 0; j < mesh.GetTriangleCount(); ++j)
    {
        const TRI& t = mesh.GetTriangle(j);
        if (!t.IsSet())
            continue;
        // Squared distances order the same way as distances, so a single root at the end is
        // enough.
        best = std::min(best, SampledHausdorff::SquaredDistanceToTriangle(p, At(mesh, t.GetVertex(0)),
                                                                          At(mesh, t.GetVertex(1)),
                                                                          At(mesh, t.GetVertex(2))));
    }
    return std::sqrt(best);
}

// The winding number of a closed mesh about p: about 1 inside, 0 outside.
inline double Winding(const CMesh& mesh, const Point& p)
{
    // Adds up the signed solid angle each triangle subtends at p. Every triangle is read without
    // asking IsSet, so the mesh must be complete as well as closed, and p must not lie on the
    // surface.
    double total = 0;
    for (int j = 0; j < mesh.GetTriangleCount(); ++j)
    {
        const TRI& t = mesh.GetTriangle(j);
        Point a = SampledHausdorff::Sub(At(mesh, t.GetVertex(0)), p);
        Point b = SampledHausdorff::Sub(At(mesh, t.GetVertex(1)), p);
        Point c = SampledHausdorff::Sub(At(mesh, t.GetVertex(2)), p);
        const double la = std::sqrt(SampledHausdorff::Dot(a, a)), lb = std::sqrt(SampledHausdorff::Dot(b, b)),
                     lc = std::sqrt(SampledHausdorff::Dot(c, c));
        const Point bc = {b[1] * c[2] - b[2] * c[1], b[2] * c[0] - b[0] * c[2], b[0] * c[1] - b[1] * c[0]};
        // The triple product is positive when p is on the inner side of an outward triangle and
        // negative on the outer side, which is why the angles cancel for a point outside.
        const double numerator = SampledHausdorff::Dot(a, bc);
        const double denominator = la * lb * lc + SampledHausdorff::Dot(a, b) * lc +
                                   SampledHausdorff::Dot(b, c) * la + SampledHausdorff::Dot(c, a) * lb;
        // The quotient is the tangent of half the solid angle. atan2 also handles a negative
        // denominator, where the half angle exceeds 90 degrees.
        total += 2 * std::atan2(numerator, denominator);
    }
    // A full sphere is 4 pi. From the centre of Cube each of the 12 triangles subtends pi / 3,
    // which adds up to 4 pi and gives 1.
    return total / (4 * M_PI);
}

} // namespace FieldTestMeshes
