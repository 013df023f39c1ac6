/*
 * Builds small triangle meshes of known shape for tests. The builders put together positions and
 * corner indices and hand them to MakeMesh, which allocates the mesh and ties triangle corners to
 * knots by index. Both grids and the unset-corner mesh take their connectivity from GridTriangles,
 * so the flat and the folded grid differ in positions alone. SeparateFacets works from a finished
 * mesh and rebuilds it without shared vertices.
 */
#include "MeshFixtures.h"

namespace MeshFixtures
{

CMesh MakeMesh(const std::vector<Toolbox::CPoint<float>>& positions, const std::vector<Corners>& triangles,
               int updateMask)
{
    CMesh mesh(updateMask);
    // Allocation comes first because the loops below write vertices in place and hand out knot
    // addresses. Corner indices must be below positions.size().
    mesh.Allocate(static_cast<int>(positions.size()), static_cast<int>(triangles.size()));
    mesh.SetColored(false);
    for (std::size_t i = 0; i < positions.size(); ++i)
        mesh.GetVertex(static_cast<int>(i)) = positions[i];
    for (std::size_t j = 0; j < triangles.size(); ++j)
    {
        for (int k = 0; k < 3; ++k)
        {
            if (triangles[j][k] >= 0)
                mesh.GetTriangle(static_cast<int>(j)).SetCorner(k, &mesh.GetKnot(triangles[j][k]));
        }
    }
    return mesh;
}

CMesh SeparateFacets(const CMesh& mesh, int updateMask)
{
    std::vector<Toolbox::CPoint<float>> positions;
    std::vector<Corners> triangles;
    for (int j = 0; j < mesh.GetTriangleCount(); ++j)
    {
        if (!mesh.IsTriangleSet(j))
            continue;
        // Read before the three pushes, so it is the index of this facet's first vertex. Skipped
        // triangles leave no gap: if triangle 0 is unset, triangle 1 gets corners 0, 1, 2.
        const int first = static_cast<int>(positions.size());
        for (int k = 0; k < 3; ++k)
            positions.push_back(mesh.GetVertex(mesh.GetTriangle(j).GetVertex(k)));
        triangles.push_back({first, first + 1, first + 2});
    }
    return MakeMesh(positions, triangles, updateMask);
}

CMesh SingleTriangle(int updateMask)
{
    return MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, updateMask);
}

CMesh Tetrahedron(int updateMask)
{
    return MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                    {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}, updateMask);
}

CMesh Octahedron(int updateMask)
{
    // 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z.
    return MakeMesh({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
                    {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}},
                    updateMask);
}

namespace
{

// Splits each cell along the diagonal from a to a + n + 1. For n = 3, cell (1, 1) has a = 4 and
// gives {4, 5, 8} and {4, 8, 7}. Below n = 2 the list is empty.
std::vector<Corners> GridTriangles(int n)
{
    std::vector<Corners> triangles;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i)
        {
            const int a = j * n + i;
            triangles.push_back({a, a + 1, a + n + 1});
            triangles.push_back({a, a + n + 1, a + n});
        }
    return triangles;
}

} // namespace

CMesh FlatGrid(int n, int updateMask)
{
    std::vector<Toolbox::CPoint<float>> positions;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            positions.emplace_back(float(i), float(j), 0.0f);
    return MakeMesh(positions, GridTriangles(n), updateMask);
}

CMesh FoldedGrid(int n, int updateMask)
{
    const int fold = n / 2;
    std::vector<Toolbox::CPoint<float>> positions;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            // For n = 5 the fold is column 2, and column 4 lands at x = 2, z = 2. With n = 2 the
            // fold is the last column, so nothing rises.
            if (i <= fold)
                positions.emplace_back(float(i), float(j), 0.0f);
            else
                positions.emplace_back(float(fold), float(j), float(i - fold));
        }
    return MakeMesh(positions, GridTriangles(n), updateMask);
}

CMesh TwoDisjointTriangles(int updateMask)
{
    return MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
                    {{0, 1, 2}, {3, 4, 5}}, updateMask);
}

CMesh GridWithUnsetCornerTriangle(int updateMask)
{
    std::vector<Toolbox::CPoint<float>> positions;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            positions.emplace_back(float(i), float(j), 0.0f);
    positions.emplace_back(0.0f, 3.0f, 0.0f);
    std::vector<Corners> triangles = GridTriangles(3);
    // Vertex 6 is (0, 2) in the last grid row; 9 is the vertex appended above.
    triangles.push_back({6, 9, -1});
    return MakeMesh(positions, triangles, updateMask);
}

CMesh TriangleWithLooseVertex(int updateMask)
{
    return MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 3, 3}}, {{0, 1, 2}}, updateMask);
}

std::string ValidityReport(const CMesh& mesh)
{
    std::string why;
    return mesh.IsValid(&why) ? "valid" : why;
}

} // namespace MeshFixtures
