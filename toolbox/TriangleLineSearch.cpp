#include "toolbox/TriangleLineSearch.h"

#include "toolbox/BuildMeshSearchTree.h"
#include "toolbox/IntersectLineTriangle.h"

#include <algorithm>

namespace
{

// Small leaves: a line then tests few triangles beyond those it meets.
constexpr std::size_t kLeafTriangles = 128;

Toolbox::CPoint<float> Corner(const std::vector<float>& vertices, int v)
{
    const std::size_t at = 3 * static_cast<std::size_t>(v);
    return {vertices[at], vertices[at + 1], vertices[at + 2]};
}

} // namespace

CTriangleLineSearch::CTriangleLineSearch(const std::vector<float>& vertices,
                                         const std::vector<int>& triangles,
                                         const std::vector<int32_t>& indices)
    : m_vertices(vertices), m_triangles(triangles)
{
    std::vector<Toolbox::CPoint<float>> points(vertices.size() / 3);
    for (std::size_t v = 0; v < points.size(); ++v)
        points[v] = Corner(vertices, static_cast<int>(v));
    std::vector<TRI> records(triangles.size() / 3);
    for (std::size_t t = 0; t < records.size(); ++t)
        records[t] = TRI(static_cast<int>(t), triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]);
    std::vector<int32_t> finite;
    finite.reserve(indices.size());
    for (const int32_t t : indices)
    {
        bool ok = true;
        for (int k = 0; k < 3; ++k)
            ok = ok && Toolbox::IsFinite(
                           points[static_cast<std::size_t>(triangles[3 * static_cast<std::size_t>(t) + k])]);
        if (ok)
            finite.push_back(t);
    }
    BuildMeshSearchTree(points, records, finite, m_nodes, m_leafTriangles, kLeafTriangles);
}

bool CTriangleLineSearch::Meets(const Toolbox::CRay<float>& ray, int32_t triangle, float& t) const
{
    const int* c = &m_triangles[3 * static_cast<std::size_t>(triangle)];
    Toolbox::CPoint<float> point;
    float u = 0, v = 0;
    return IntersectLineTriangle(ray, Corner(m_vertices, c[0]), Corner(m_vertices, c[1]),
                                 Corner(m_vertices, c[2]), point, u, v, t);
}

void CTriangleLineSearch::CollectHits(const Toolbox::CRay<float>& ray, std::vector<Hit>& hits) const
{
    hits.clear();
    std::vector<int32_t> stack{0};
    while (!stack.empty())
    {
        const CMeshSearchNode& node = m_nodes[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        if (!node.CrossesLine(ray))
            continue;
        if (!node.IsLeaf())
        {
            stack.push_back(node.secondChild);
            stack.push_back(node.firstChild);
            continue;
        }
        for (std::size_t i = 0; i < node.triangleCount; ++i)
        {
            const int32_t triangle = m_leafTriangles[node.firstTriangle + i];
            float t = 0;
            if (Meets(ray, triangle, t))
                hits.push_back({triangle, t});
        }
    }
    // A triangle stored in several leaves the line crosses is met once.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.triangle < b.triangle; });
    hits.erase(std::unique(hits.begin(), hits.end(),
                           [](const Hit& a, const Hit& b) { return a.triangle == b.triangle; }),
               hits.end());
}
