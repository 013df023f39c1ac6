#include "morphometrics/RimEdges.h"

#include "toolbox/CMesh.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

std::vector<CRimEdge> RimEdges(const CMesh& mesh)
{
    std::unordered_map<std::uint64_t, std::pair<int, int>> uses; // uses, and the last triangle
    const auto key = [](int a, int b)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::min(a, b))) << 32) |
               static_cast<std::uint32_t>(std::max(a, b));
    };
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        if (mesh.IsTriangleSet(t))
            for (int k = 0; k < 3; ++k)
            {
                auto& [count, triangle] =
                    uses[key(mesh.GetTriangle(t).GetVertex(k), mesh.GetTriangle(t).GetVertex((k + 1) % 3))];
                ++count, triangle = t;
            }
    std::vector<CRimEdge> edges;
    for (const auto& [edge, use] : uses)
        if (use.first == 1)
        {
            const int a = static_cast<int>(edge >> 32), b = static_cast<int>(edge & 0xffffffffu);
            int c = a;
            for (int k = 0; k < 3; ++k)
                if (const int v = mesh.GetTriangle(use.second).GetVertex(k); v != a && v != b)
                    c = v;
            const Toolbox::CPoint<float>&pa = mesh.GetVertex(a), &pb = mesh.GetVertex(b),
                  &pc = mesh.GetVertex(c);
            const auto ab = pb - pa, ac = pc - pa;
            const float length = ab.SquaredLength();
            // The part of a to c across the edge, turned around: out of the triangle.
            const auto across = length > 0 ? ac - ab * (ac.Dot(ab) / length) : ac;
            edges.push_back({pa, pb, across * -1.0f});
        }
    return edges;
}
