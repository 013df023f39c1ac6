#include "toolbox/ExtractEnclosingComponent.h"

#include "toolbox/CMesh.h"
#include "toolbox/LiesInsideSurface.h"

#include <algorithm>

namespace
{

// An inner component holds a hundredth of the largest's triangles at least.
constexpr std::size_t kInnerShare = 100;

} // namespace

void ExtractEnclosingComponent(const CMesh& mesh, CMesh& target, std::size_t smallestInner)
{
    std::vector<std::vector<int>> components;
    mesh.FindConnectedComponents(components);
    if (components.empty())
    {
        target.Clear();
        return;
    }
    const auto largest = std::max_element(components.begin(), components.end(),
                                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
    std::vector<int> kept = *largest;
    // Specks of a blend (a few nodes of the other sign beside a hole in an input) are far smaller than a
    // hollow of the shape.
    smallestInner = std::max(smallestInner, largest->size() / kInnerShare);
    if (components.size() > 1)
    {
        std::vector<float> vertices(3 * static_cast<std::size_t>(mesh.GetVertexCount()));
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
                vertices[3 * static_cast<std::size_t>(v) + k] = mesh.GetVertex(v)[k];
        std::vector<int> corners(3 * static_cast<std::size_t>(mesh.GetTriangleCount()), 0);
        for (const int t : *largest)
            for (int k = 0; k < 3; ++k)
                corners[3 * static_cast<std::size_t>(t) + k] = mesh.GetTriangle(t).GetVertex(k);
        const std::vector<int32_t> indices(largest->begin(), largest->end());
        const CTriangleLineSearch search(vertices, corners, indices);
        std::vector<CTriangleLineSearch::Hit> hits;
        for (auto c = components.begin(); c != components.end(); ++c)
            if (c != largest && c->size() >= smallestInner &&
                LiesInsideSurface(
                    search, mesh.GetVertex(mesh.GetTriangle(c->front()).GetVertex(0)),
                    [](int) { return true; }, hits))
                kept.insert(kept.end(), c->begin(), c->end());
    }
    std::sort(kept.begin(), kept.end());
    mesh.CopyTriangles(kept, target);
}
