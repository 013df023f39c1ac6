#pragma once

// Generated meshes for the spatial-search tests and benchmark: a sphere subdivided from an icosahedron, a
// flat grid with integer coordinates, and meshes of several separated parts.

#include "toolbox/CKnot.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPoint.h"
#include "toolbox/TRI.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace MeshSearchTest
{

// Vertices and corner triples, outward normals by corner order.
struct TriangleSoup
{
    std::vector<Toolbox::CPoint<float>> vertices;
    std::vector<std::array<int, 3>> triangles;
};

// Appends part to soup, shifting its vertex indices.
inline void Append(const TriangleSoup& part, TriangleSoup& soup)
{
    const int offset = static_cast<int>(soup.vertices.size());
    soup.vertices.insert(soup.vertices.end(), part.vertices.begin(), part.vertices.end());
    for (const std::array<int, 3>& t : part.triangles)
        soup.triangles.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
}

// Sphere of 20 n^2 triangles: each icosahedron face cut into an n x n triangular lattice, the lattice points
// pushed onto the sphere. Points on shared icosahedron edges are computed once, so the mesh is closed.
inline TriangleSoup MakeSphere(int n, const Toolbox::CPoint<float>& centre = {}, float radius = 1.0f)
{
    const double g = (1.0 + std::sqrt(5.0)) / 2.0;
    const double base[12][3] = {{-1, g, 0},  {1, g, 0},  {-1, -g, 0}, {1, -g, 0}, {0, -1, g},  {0, 1, g},
                                {0, -1, -g}, {0, 1, -g}, {g, 0, -1},  {g, 0, 1},  {-g, 0, -1}, {-g, 0, 1}};
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    TriangleSoup soup;
    // A lattice point is named by its integer weights on up to three icosahedron corners, sorted by corner.
    std::unordered_map<uint64_t, int> numbers;
    auto vertexOf = [&](std::array<std::pair<int, int>, 3> weights)
    {
        for (auto& [corner, weight] : weights)
            corner = weight == 0 ? -1 : corner;
        std::sort(weights.begin(), weights.end());
        uint64_t key = 0;
        for (const auto& [corner, weight] : weights)
            key = (key << 21) | (weight == 0 ? 0u : (static_cast<uint64_t>(corner) << 16 | weight));
        const auto found = numbers.find(key);
        if (found != numbers.end())
            return found->second;
        double p[3] = {0, 0, 0};
        for (const auto& [corner, weight] : weights)
            for (int k = 0; k < 3 && corner >= 0; ++k)
                p[k] += base[corner][k] * weight / n;
        const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        soup.vertices.emplace_back(static_cast<float>(centre.x + radius * p[0] / length),
                                   static_cast<float>(centre.y + radius * p[1] / length),
                                   static_cast<float>(centre.z + radius * p[2] / length));
        const int number = static_cast<int>(soup.vertices.size()) - 1;
        numbers.emplace(key, number);
        return number;
    };
    for (const auto& face : faces)
    {
        std::vector<int> lattice((n + 1) * (n + 1), -1);
        auto at = [&](int a, int b) -> int& { return lattice[a * (n + 1) + b]; };
        for (int a = 0; a <= n; ++a)
            for (int b = 0; a + b <= n; ++b)
                at(a, b) =
                    vertexOf({std::pair{face[0], n - a - b}, std::pair{face[1], a}, std::pair{face[2], b}});
        for (int a = 0; a < n; ++a)
        {
            for (int b = 0; a + b < n; ++b)
            {
                soup.triangles.push_back({at(a, b), at(a + 1, b), at(a, b + 1)});
                if (a + b + 2 <= n)
                    soup.triangles.push_back({at(a + 1, b), at(a + 1, b + 1), at(a, b + 1)});
            }
        }
    }
    // Turn every triangle outward.
    for (std::array<int, 3>& t : soup.triangles)
    {
        const Toolbox::CPoint<float>& a = soup.vertices[t[0]];
        Toolbox::CVector<float> normal;
        normal.SetTriangleNormal(a, soup.vertices[t[1]], soup.vertices[t[2]]);
        if (normal.Dot(a - centre) < 0.0f)
            std::swap(t[1], t[2]);
    }
    return soup;
}

// Grid of columns x rows unit squares in the plane z = height from (0, 0), two triangles per square, normals
// +z. Coordinates are small integers, so every line-plane and weight computation of an axis-parallel line
// through a vertex or edge is exact.
inline TriangleSoup MakeGrid(int columns, int rows, float height = 0.0f)
{
    TriangleSoup soup;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i)
            soup.vertices.emplace_back(static_cast<float>(i), static_cast<float>(j), height);
    auto index = [&](int i, int j) { return j * (columns + 1) + i; };
    for (int j = 0; j < rows; ++j)
    {
        for (int i = 0; i < columns; ++i)
        {
            soup.triangles.push_back({index(i, j), index(i + 1, j), index(i + 1, j + 1)});
            soup.triangles.push_back({index(i, j), index(i + 1, j + 1), index(i, j + 1)});
        }
    }
    return soup;
}

// Fills mesh with the soup: positions through GetVertex, corners through TRI::SetCorner.
inline void FillMesh(const TriangleSoup& soup, CMesh& mesh)
{
    mesh.Allocate(static_cast<int>(soup.vertices.size()), static_cast<int>(soup.triangles.size()));
    for (std::size_t i = 0; i < soup.vertices.size(); ++i)
        mesh.GetVertex(static_cast<int>(i)) = soup.vertices[i];
    for (std::size_t j = 0; j < soup.triangles.size(); ++j)
    {
        TRI& triangle = mesh.GetTriangle(static_cast<int>(j));
        for (int k = 0; k < 3; ++k)
            triangle.SetCorner(k, &mesh.GetKnot(soup.triangles[j][k]));
    }
}

} // namespace MeshSearchTest
