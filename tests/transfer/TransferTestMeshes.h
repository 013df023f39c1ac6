#pragma once

#include "toolbox/CMesh.h"

#include <array>
#include <functional>
#include <vector>

// Small meshes for the transfer tests, built through TRI::SetCorner so the adjacency is complete.

// A mesh of the given points and triangles, with vertex normals.
inline CMesh MakeMesh(const std::vector<Toolbox::CPoint<float>>& points,
                      const std::vector<std::array<int, 3>>& triangles)
{
    CMesh mesh;
    mesh.Allocate(static_cast<int>(points.size()), static_cast<int>(triangles.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        mesh.GetVertex(static_cast<int>(i)) = points[i];
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int c = 0; c < 3; ++c)
            mesh.GetTriangle(static_cast<int>(t)).SetCorner(c, &mesh.GetKnot(triangles[t][c]));
    mesh.ComputeVertexNormals();
    return mesh;
}

// An n x n grid of vertices with the given spacing in the z = height(x, y) surface, two triangles per
// cell, facing +z.
inline CMesh MakeGridMesh(int n, float spacing, const std::function<float(float, float)>& height = {})
{
    std::vector<Toolbox::CPoint<float>> points;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            const float x = i * spacing, y = j * spacing;
            points.emplace_back(x, y, height ? height(x, y) : 0.0f);
        }
    std::vector<std::array<int, 3>> triangles;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i)
        {
            const int a = j * n + i;
            triangles.push_back({a, a + 1, a + n + 1});
            triangles.push_back({a, a + n + 1, a + n});
        }
    return MakeMesh(points, triangles);
}

// A closed octahedron around the origin with outward faces.
inline CMesh MakeOctahedron()
{
    return MakeMesh({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
                    {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
}
