#pragma once

// Meshes of known geometry for the mesh file tests and benchmarks: a UV sphere, a torus and a cube with a
// colour per corner. Header-only so that the toolbox tests, the interop tests and the benchmarks can all
// use it without sharing a library.

#include "toolbox/CMesh.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace MeshGenerator
{

using Color = std::array<std::uint8_t, 3>;
using Triangle = std::array<int, 3>;

// Positions, one colour per vertex and triangles (outward-facing, counter-clockwise).
struct CGeneratedMesh
{
    std::string name;
    std::vector<Toolbox::CPoint<float>> vertices;
    std::vector<Color> colors;
    std::vector<Triangle> triangles;
};

// A colour that differs from vertex to vertex, so that a colour mix-up shows.
inline Color ColorOfIndex(int i)
{
    return Color{static_cast<std::uint8_t>(i * 37 % 256), static_cast<std::uint8_t>(i * 91 % 256),
                 static_cast<std::uint8_t>(255 - i * 13 % 256)};
}

// A sphere of radius around the origin: two poles and rings x segments vertices between them;
// 2 x segments x rings triangles.
inline CGeneratedMesh MakeSphere(int rings, int segments, float radius)
{
    constexpr double kPi = 3.14159265358979323846;
    CGeneratedMesh mesh;
    mesh.name = "sphere";
    mesh.vertices.emplace_back(0.0f, 0.0f, radius);
    for (int r = 1; r <= rings; ++r)
    {
        const double theta = kPi * r / (rings + 1);
        for (int s = 0; s < segments; ++s)
        {
            const double phi = 2.0 * kPi * s / segments;
            mesh.vertices.emplace_back(static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                                       static_cast<float>(radius * std::sin(theta) * std::sin(phi)),
                                       static_cast<float>(radius * std::cos(theta)));
        }
    }
    mesh.vertices.emplace_back(0.0f, 0.0f, -radius);
    const int south = static_cast<int>(mesh.vertices.size()) - 1;
    auto ring = [segments](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
    for (int s = 0; s < segments; ++s)
    {
        mesh.triangles.push_back({0, ring(1, s), ring(1, s + 1)});
        mesh.triangles.push_back({south, ring(rings, s + 1), ring(rings, s)});
    }
    for (int r = 1; r < rings; ++r)
    {
        for (int s = 0; s < segments; ++s)
        {
            mesh.triangles.push_back({ring(r, s), ring(r + 1, s), ring(r + 1, s + 1)});
            mesh.triangles.push_back({ring(r, s), ring(r + 1, s + 1), ring(r, s + 1)});
        }
    }
    for (int i = 0; i < static_cast<int>(mesh.vertices.size()); ++i)
        mesh.colors.push_back(ColorOfIndex(i));
    return mesh;
}

// A torus around the z axis: major x minor vertices, 2 x major x minor triangles.
inline CGeneratedMesh MakeTorus(int major, int minor, float majorRadius, float minorRadius)
{
    constexpr double kPi = 3.14159265358979323846;
    CGeneratedMesh mesh;
    mesh.name = "torus";
    for (int i = 0; i < major; ++i)
    {
        const double u = 2.0 * kPi * i / major;
        for (int j = 0; j < minor; ++j)
        {
            const double v = 2.0 * kPi * j / minor;
            const double w = majorRadius + minorRadius * std::cos(v);
            mesh.vertices.emplace_back(static_cast<float>(w * std::cos(u)),
                                       static_cast<float>(w * std::sin(u)),
                                       static_cast<float>(minorRadius * std::sin(v)));
        }
    }
    auto at = [major, minor](int i, int j) { return (i % major) * minor + (j % minor); };
    for (int i = 0; i < major; ++i)
    {
        for (int j = 0; j < minor; ++j)
        {
            mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    for (int i = 0; i < static_cast<int>(mesh.vertices.size()); ++i)
        mesh.colors.push_back(ColorOfIndex(i));
    return mesh;
}

// The cube [-1, 1]^3: 8 corners, each coloured by its octant (red for +x, green for +y, blue for +z),
// 12 triangles.
inline CGeneratedMesh MakeColoredCube()
{
    CGeneratedMesh mesh;
    mesh.name = "cube";
    for (int i = 0; i < 8; ++i)
    {
        const bool px = (i & 1) != 0, py = (i & 2) != 0, pz = (i & 4) != 0;
        mesh.vertices.emplace_back(px ? 1.0f : -1.0f, py ? 1.0f : -1.0f, pz ? 1.0f : -1.0f);
        mesh.colors.push_back(Color{static_cast<std::uint8_t>(px ? 255 : 0),
                                    static_cast<std::uint8_t>(py ? 255 : 0),
                                    static_cast<std::uint8_t>(pz ? 255 : 0)});
    }
    mesh.triangles = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                      {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    return mesh;
}

// Fills mesh with the generated one (Allocate, positions, colours when colored, corners).
inline void ToMesh(const CGeneratedMesh& generated, CMesh& mesh, bool colored = true)
{
    const int vertexCount = static_cast<int>(generated.vertices.size());
    const int triangleCount = static_cast<int>(generated.triangles.size());
    mesh.Clear();
    mesh.Allocate(vertexCount, triangleCount);
    for (int i = 0; i < vertexCount; ++i)
    {
        mesh.GetVertex(i) = generated.vertices[i];
        for (int c = 0; c < 3; ++c)
            mesh.GetVertexColor(i)[c] = generated.colors[i][c];
    }
    mesh.SetColored(colored);
    for (int j = 0; j < triangleCount; ++j)
    {
        for (int k = 0; k < 3; ++k)
            mesh.GetTriangle(j).SetCorner(k, &mesh.GetKnot(generated.triangles[j][k]));
    }
}

} // namespace MeshGenerator
