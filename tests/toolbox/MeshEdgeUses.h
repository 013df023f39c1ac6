#pragma once

#include "toolbox/CMesh.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Counts, per undirected edge, the set triangles that use it and the orientations in which they use it.
struct EdgeUse
{
    int triangles = 0;
    int forward = 0;
};

inline std::map<std::pair<int, int>, EdgeUse> CountEdgeUses(const CMesh& mesh)
{
    std::map<std::pair<int, int>, EdgeUse> edges;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        if (!mesh.IsTriangleSet(t))
            continue;
        const TRI& triangle = mesh.GetTriangle(t);
        for (int k = 0; k < 3; ++k)
        {
            const int a = triangle.GetVertex(k);
            const int b = triangle.GetVertex((k + 1) % 3);
            EdgeUse& use = edges[{std::min(a, b), std::max(a, b)}];
            ++use.triangles;
            use.forward += a < b ? 1 : 0;
        }
    }
    return edges;
}

// Every edge is used by exactly two triangles, once in each direction (closed, oriented manifold), and
// V - E + F equals euler (2 for a sphere, 0 for a torus). Empty when so, else what is wrong.
inline std::string ClosedManifoldReport(const CMesh& mesh, int euler = 2)
{
    const auto edges = CountEdgeUses(mesh);
    for (const auto& [edge, use] : edges)
    {
        if (use.triangles != 2 || use.forward != 1)
            return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) + " is used by " +
                   std::to_string(use.triangles) + " triangles, " + std::to_string(use.forward) + " forward";
    }
    int faces = 0;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        faces += mesh.IsTriangleSet(t) ? 1 : 0;
    const int actual = mesh.GetVertexCount() - static_cast<int>(edges.size()) + faces;
    if (actual != euler)
        return "Euler characteristic " + std::to_string(actual);
    return "";
}

// Edges used by one triangle, edges used by more than two, connected parts (triangles joined through
// shared vertices) of the set triangles, and rims (edges used by one triangle joined through shared
// vertices: the openings).
struct MeshEdgeCounts
{
    int boundary = 0;
    int nonManifold = 0;
    int components = 0;
    int rims = 0;
};

inline MeshEdgeCounts CountMeshEdges(const CMesh& mesh)
{
    MeshEdgeCounts counts;
    std::vector<int> parent(static_cast<std::size_t>(mesh.GetVertexCount()));
    const auto root = [&](int v)
    {
        while (parent[v] != v)
            v = parent[v] = parent[parent[v]];
        return v;
    };
    for (std::size_t i = 0; i < parent.size(); ++i)
        parent[i] = static_cast<int>(i);
    std::vector<bool> onARim(parent.size(), false);
    for (const auto& [edge, use] : CountEdgeUses(mesh))
    {
        counts.boundary += use.triangles == 1 ? 1 : 0;
        counts.nonManifold += use.triangles > 2 ? 1 : 0;
        if (use.triangles == 1)
            onARim[edge.first] = onARim[edge.second] = true, parent[root(edge.first)] = root(edge.second);
    }
    for (std::size_t v = 0; v < parent.size(); ++v)
        counts.rims += onARim[v] && root(static_cast<int>(v)) == static_cast<int>(v) ? 1 : 0;
    for (std::size_t i = 0; i < parent.size(); ++i)
        parent[i] = static_cast<int>(i);
    std::vector<bool> used(parent.size(), false);
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        if (!mesh.IsTriangleSet(t))
            continue;
        const TRI& triangle = mesh.GetTriangle(t);
        for (int k = 0; k < 3; ++k)
        {
            used[triangle.GetVertex(k)] = true;
            parent[root(triangle.GetVertex(k))] = root(triangle.GetVertex((k + 1) % 3));
        }
    }
    for (std::size_t v = 0; v < parent.size(); ++v)
        counts.components += used[v] && root(static_cast<int>(v)) == static_cast<int>(v) ? 1 : 0;
    return counts;
}
